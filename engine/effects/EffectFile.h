#pragma once

#include "../models/xml/XmlNode.h"
#include "EffectSettings.h"

#include <string>

// Effect files: one effect per XML file (see docs/effects.md for every
// element and attribute). Texture paths in a file are relative to the file's
// own folder; in EffectSettings they are the folder joined with that path
// (as a relative or absolute path, the same way the file's name was given).

// The current version of the format, written on the root and required when
// reading.
const int EFFECT_FILE_VERSION = 1;

// Caps that keep a file from asking the reader, or the effect made from it,
// for unbounded memory or work; a value past one is an error.
const int EFFECT_FILE_MAX_BYTES = 4 * 1024 * 1024;
const int EFFECT_FILE_MAX_LAYERS = 64;
const int EFFECT_FILE_MAX_ITEMS = 256;          // bursts, forces, colliders, sub-emitters per layer
const int EFFECT_FILE_MAX_KEYS = 256;           // keys per curve, colour and alpha keys per gradient
const int EFFECT_FILE_MAX_CAPACITY = 1000000;   // particles per layer; events kept per step
const int EFFECT_FILE_MAX_GRID_SAMPLES = 65536; // samples of one height grid

// Reads the effect in `text`, named `fileName` in messages and for the
// texture folder. On success fills `settings` and, when `tree` is given,
// keeps the parsed document there (for EffectToText). On failure returns
// false, leaves `settings` as it was and sets `error` to one message:
// "<file>:<line>:<column>: <what is wrong>", the place being that of the
// element or attribute at fault.
bool ReadEffectText(const std::string& text, const std::string& fileName, EffectSettings& settings,
                    std::string& error, XmlNode* tree = nullptr);
// The same for the file `fileName` (at most EFFECT_FILE_MAX_BYTES bytes).
bool ReadEffectFile(const std::string& fileName, EffectSettings& settings, std::string& error,
                    XmlNode* tree = nullptr);

// The effect as the text of a file named `fileName`. Without a tree (or with
// an empty one) the document is made anew and holds only values that differ
// from their defaults. With the tree of a read, that tree is changed in place
// and written: its comments, the order of its elements and attributes and the
// attributes it gave (even at their defaults) stay; elements and attributes
// that the settings now need are added at the end of their parent, and
// repeated elements (layers, keys, forces...) the settings no longer have are
// removed from the end.
std::string EffectToText(const EffectSettings& settings, const std::string& fileName, XmlNode* tree = nullptr);
// EffectToText written to the file `fileName`; false with `error` set when it
// cannot be written.
bool WriteEffectFile(const std::string& fileName, const EffectSettings& settings, std::string& error,
                     XmlNode* tree = nullptr);

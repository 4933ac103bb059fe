/*
 * Points the chosen descriptor at a fresh mkstemp file and keeps a duplicate of the original;
 * Finish flushes, puts the original back, reads the file whole and removes it, and later calls,
 * the destructor's included, return the stored text.
 */
#include "CaptureOutput.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <unistd.h>

CaptureOutput::CaptureOutput(Stream stream)
    : fd(stream)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    char name[] = "/tmp/morva-capture-XXXXXX";
    int file = mkstemp(name);
    path = name;
    saved = dup(fd);
    dup2(file, fd);
    close(file);
}

CaptureOutput::~CaptureOutput()
{
    Finish();
}

std::string CaptureOutput::Finish()
{
    if (finished)
        return text;
    finished = true;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    dup2(saved, fd);
    close(saved);
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return text;
}

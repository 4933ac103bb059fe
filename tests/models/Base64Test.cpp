/*
 * Checks the XML model's Base64 encoder and decoder against fixed vectors and against a round trip
 * of every length from 0 to 200, both plain and broken into lines. Base64EncodedLength bounds the
 * encoded text, Base64DecodedSize sizes the buffer handed to Base64Decode, and Base64Decode
 * reports how many bytes it wrote. The size query and the decoder each set an error code, which
 * separates warnings that still decode from errors that fail.
 */
#include "models/xml/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Base64, KnownVectors)
{
    EXPECT_EQ(Base64Encode("", 0, false), "");
    EXPECT_EQ(Base64Encode("M", 1, false), "TQ==");
    EXPECT_EQ(Base64Encode("Ma", 2, false), "TWE=");
    EXPECT_EQ(Base64Encode("Man", 3, false), "TWFu");
    EXPECT_EQ(Base64Encode("\xFB\xFF", 2, false), "+/8=");
    // The length is an upper bound that is always more than the encoded text, even for empty
    // input: 4 bytes encode to 8 characters and the bound is 9.
    EXPECT_EQ(Base64EncodedLength(0, false), 5u);
    EXPECT_EQ(Base64EncodedLength(3, false), 5u);
    EXPECT_EQ(Base64EncodedLength(4, false), 9u);
    EXPECT_EQ(Base64EncodedLength(54, true), 74u);
}

TEST(Base64, RoundTripEveryLengthUpTo200)
{
    for (bool formatted : {false, true}) {
        for (size_t n = 0; n <= 200; ++n) {
            std::vector<unsigned char> bytes(n);
            for (size_t i = 0; i < n; ++i)
                bytes[i] = static_cast<unsigned char>(i * 37 + n);
            std::string text = Base64Encode(bytes.data(), n, formatted);
            EXPECT_LT(text.size(), Base64EncodedLength(n, formatted)) << n;
            size_t lines = 0;
            for (char c : text)
                lines += c == '\n';
            // Formatted output has one line break for each full 54 input bytes, so 108 bytes give
            // 2 and 53 give none.
            EXPECT_EQ(lines, formatted ? n / 54 : 0) << n;

            // Seeded with an error so that the test sees the size query overwrite it with
            // XML_NO_ERROR.
            XmlErrorCode error = XML_ERROR_NO_XML_DATA;
            size_t size = Base64DecodedSize(text.c_str(), &error);
            EXPECT_EQ(error, XML_NO_ERROR) << n;
            // Rounded up, so padded text reports one byte more than it holds.
            EXPECT_EQ(size, n % 3 == 0 ? n : n + 1) << n;
            std::vector<unsigned char> decoded(size + 1);
            size_t written = 0;
            EXPECT_TRUE(Base64Decode(text.c_str(), decoded.data(), size, &error, &written)) << n;
            EXPECT_EQ(error, XML_NO_ERROR) << n;
            // Only the bytes written count; the spare byte is dropped.
            decoded.resize(written);
            EXPECT_EQ(decoded, bytes) << n;
        }
    }
}

TEST(Base64, WarningsAndErrors)
{
    struct Case {
        const char* text;
        size_t size;
        XmlErrorCode sizeCode;
        bool decodes;
        XmlErrorCode decodeCode;
        std::string bytes;
    };
    // Whitespace is skipped. Text missing its padding draws a length warning from the size query
    // and a truncation warning from the decoder, yet its full groups still decode. An illegal
    // character fails the call, keeping whatever bytes were decoded before it ("Man" before '-').
    const Case cases[] = {
        {" TW\nFu\t", 3, XML_NO_ERROR, true, XML_NO_ERROR, "Man"},
        {"TWE", 3, XML_WARNING_BASE64_LENGTH, true, XML_WARNING_BASE64_TRUNCATED, "Ma"},
        {"TWFuT", 4, XML_WARNING_BASE64_LENGTH, true, XML_WARNING_BASE64_TRUNCATED, "Man"},
        {"TQ=", 2, XML_WARNING_BASE64_LENGTH, true, XML_NO_ERROR, "M"},
        {"TW@u", 0, XML_ERROR_BASE64_ILLEGAL_CHARACTER, false, XML_ERROR_BASE64_ILLEGAL_CHARACTER, ""},
        {"TWFu-", 0, XML_ERROR_BASE64_ILLEGAL_CHARACTER, false, XML_ERROR_BASE64_ILLEGAL_CHARACTER, "Man"},
    };
    for (const Case& c : cases) {
        XmlErrorCode error = XML_NO_ERROR;
        EXPECT_EQ(Base64DecodedSize(c.text, &error), c.size) << c.text;
        EXPECT_EQ(error, c.sizeCode) << c.text;
        unsigned char out[16] = {};
        // Seeded with 99 so that each case shows the decoder setting the count, to 0 when it fails
        // on the first group.
        size_t written = 99;
        EXPECT_EQ(Base64Decode(c.text, out, sizeof out, &error, &written), c.decodes) << c.text;
        EXPECT_EQ(error, c.decodeCode) << c.text;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), written), c.bytes) << c.text;
    }

    unsigned char small[2];
    XmlErrorCode error = XML_NO_ERROR;
    size_t written = 0;
    // "TWFu" needs 3 bytes but only 2 fit, so the call fails and the count stays within the
    // buffer.
    EXPECT_FALSE(Base64Decode("TWFu", small, sizeof small, &error, &written));
    EXPECT_EQ(error, XML_ERROR_BASE64_OUTPUT_TOO_SMALL);
    EXPECT_LE(written, sizeof small);
    // With no room at all, the call without the count argument fails in the same way.
    EXPECT_FALSE(Base64Decode("TWE=", small, 0, &error));
    EXPECT_EQ(error, XML_ERROR_BASE64_OUTPUT_TOO_SMALL);
}

} // namespace

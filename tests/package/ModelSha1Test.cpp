/*
 * Checks Sha1Hex against fixed digests for an empty input, short inputs, a 56-character input and
 * a million repeated bytes. It also checks that the incremental Sha1 object gives the same hex
 * digest as the one-shot call when fed in pieces.
 */
#include <gtest/gtest.h>

#include <string>

#include "package/Sha1.h"

using namespace vz;

TEST(ModelSha1, KnownDigests) {
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : cases) EXPECT_EQ(Sha1Hex(c.input.data(), c.input.size()), c.digest);
    // Fed in uneven pieces, the digest is the same.
    std::string text(200, 'x');
    Sha1 pieces;
    // The step runs 1, 14, 27, 40, 53, 66, so pieces start at 0, 1, 15, 42, 82 and 135. The last
    // piece is clipped from 66 to the 65 bytes left, and the total is 200.
    for (size_t at = 0, step = 1; at < text.size(); at += step, step = step % 70 + 13)
        pieces.Update(text.data() + at, std::min(step, text.size() - at));
    EXPECT_EQ(pieces.FinishHex(), Sha1Hex(text.data(), text.size()));
}

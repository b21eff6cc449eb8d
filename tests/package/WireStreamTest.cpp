/*
 * Exercises the byte-level wire format: zero-terminated strings, little-endian integers,
 * length-prefixed blobs and lists, and the action-list reader's empty-slot rule. It also covers
 * the deflate helpers' round trip, their failure modes and their output size limit.
 */
#include <gtest/gtest.h>

#include "data/Deflate.h"
#include "package/ExeAction.h"
#include "data/WireStream.h"

using namespace vz;

// Each string is written followed by a zero byte, so "" is a lone 0. Reading takes unterminated
// trailing text up to the end of the stream, and reading at the end returns "" instead of
// throwing.
TEST(WireStream, StringsRoundTripAndEndWithoutTerminator) {
    MemoryStream s;
    WriteString(s, "");
    WriteString(s, "abc");
    EXPECT_EQ(s.Data(), (Bytes{0, 'a', 'b', 'c', 0}));
    s.Write("xy", 2);  // no terminating zero at the end of the stream
    s.Seek(0);
    EXPECT_EQ(ReadString(s), "");
    EXPECT_EQ(ReadString(s), "abc");
    EXPECT_EQ(ReadString(s), "xy");
    EXPECT_TRUE(s.AtEnd());
    EXPECT_EQ(ReadString(s), "");
}

// A failed 4-byte read leaves the position at 0, so narrower reads still succeed. The bytes 1, 2
// give 0x0201, low byte first.
TEST(WireStream, FixedReadersThrowAtTheEnd) {
    MemoryStream s(Bytes{1, 2, 3});
    EXPECT_THROW(ReadInt32(s), EStreamReadError);
    EXPECT_EQ(s.Position(), 0u);
    EXPECT_EQ(ReadInt16(s), 0x0201);
    EXPECT_EQ(ReadByte(s), 3);
    EXPECT_THROW(ReadByte(s), EStreamReadError);
}

// -2 is 0xfffffffe and -300 is 0xfed4, each written low byte first.
TEST(WireStream, IntegersAreLittleEndianTwosComplement) {
    MemoryStream s;
    WriteInt32(s, -2);
    WriteInt16(s, -300);
    EXPECT_EQ(s.Data(), (Bytes{0xfe, 0xff, 0xff, 0xff, 0xd4, 0xfe}));
    s.Seek(0);
    EXPECT_EQ(ReadInt32(s), -2);
    EXPECT_EQ(ReadInt16(s), -300);
}

// A blob is an int32 length followed by its bytes, and a null blob is length 0. A declared length
// of 10 with only 3 bytes present returns those 3.
TEST(WireStream, NullBlobIsFourZeroBytesAndShortBlobStopsAtEnd) {
    MemoryStream s;
    WriteBlob(s, nullptr);
    EXPECT_EQ(s.Data(), (Bytes{0, 0, 0, 0}));
    MemoryStream t;
    WriteInt32(t, 10);
    t.Write("abc", 3);
    t.Seek(0);
    EXPECT_EQ(ReadBlob(t), (Bytes{'a', 'b', 'c'}));
}

// A list count of 0x7fffffff with one string present throws, and the target list is emptied, not
// left holding "old".
TEST(WireStream, HugeCountsFailBeforeAllocating) {
    MemoryStream s;
    WriteInt32(s, 0x7fffffff);
    WriteString(s, "only one");
    s.Seek(0);
    std::vector<std::string> list{"old"};
    EXPECT_THROW(ReadStringList(s, list), EStreamReadError);
    EXPECT_TRUE(list.empty());

    MemoryStream a;
    WriteInt32(a, 1);
    WriteString(a, "Show Text");
    WriteInt32(a, 2);
    WriteInt32(a, 1);
    WriteInt32(a, 0x40000000);  // parameter size far beyond the data
    a.Seek(0);
    TZPFActionList actions;
    EXPECT_THROW(ReadActionList(a, actions), EStreamReadError);
}

// Here code 5 or 10 with flag 0 reads back as code -1 named "[none]". Code 11 with flag 0, and
// code 5 with flag 1, keep their code and name. Params survive either way, and the whole record is
// consumed.
TEST(ExeAction, EmptySlotRule) {
    struct Case {
        int32_t code, flag, expectCode;
        const char* expectName;
    } cases[] = {{5, 0, -1, "[none]"}, {10, 0, -1, "[none]"}, {11, 0, 11, "Act"}, {5, 1, 5, "Act"}};
    for (const auto& c : cases) {
        TZPFExeAction in;
        in.name = "Act";
        in.code = c.code;
        in.flag = c.flag;
        in.params = {1, 2, 3};
        MemoryStream s;
        WriteActionList(s, {in});
        s.Seek(0);
        TZPFActionList out;
        ReadActionList(s, out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].code, c.expectCode) << c.code << "/" << c.flag;
        EXPECT_EQ(out[0].name, c.expectName);
        EXPECT_EQ(out[0].params, in.params);
        EXPECT_TRUE(s.AtEnd());
    }
}

TEST(Deflate, RoundTripAtEveryLevel) {
    Bytes data(100000);
    // Data follows the byte pattern (i*7) ^ (i>>5), varied enough that each level has something to
    // compress.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
    for (auto level : {CompressionLevel::None, CompressionLevel::Fastest, CompressionLevel::Default,
                       CompressionLevel::Maximum}) {
        Bytes packed = CompressBuffer(data.data(), data.size(), level);
        EXPECT_EQ(DecompressBuffer(packed.data(), packed.size()), data);
        Bytes known;
        // DecompressKnownSize, given the exact original length, returns true and the same bytes.
        ASSERT_TRUE(DecompressKnownSize(packed.data(), packed.size(), data.size(), known));
        EXPECT_EQ(known, data);
    }
}

// DecompressStream reports bad or truncated input by emptying the target (which held 9, 9, 9)
// instead of throwing. DecompressBuffer throws EDeflateError on the same cut stream.
TEST(Deflate, BadStreamsFailWithoutThrowingFromDecompressStream) {
    Bytes packed = CompressBuffer(reinterpret_cast<const uint8_t*>("hello hello hello"), 17,
                                  CompressionLevel::Default);
    MemoryStream target(Bytes{9, 9, 9});
    DecompressStream(MemoryStream(Bytes{'n', 'o', 't', ' ', 'z'}), target);
    EXPECT_EQ(target.Size(), 0u);
    Bytes cut(packed.begin(), packed.begin() + packed.size() / 2);
    EXPECT_THROW(DecompressBuffer(cut.data(), cut.size()), EDeflateError);
    DecompressStream(MemoryStream(cut), target);
    EXPECT_EQ(target.Size(), 0u);
}

// 4 MiB of zeros compress to little. With a 1 MiB output limit, DecompressBuffer throws, and
// DecompressKnownSize returns false with out left empty.
TEST(Deflate, InflationIsBounded) {
    Bytes zeros(4 << 20, 0);
    Bytes bomb = CompressBuffer(zeros.data(), zeros.size(), CompressionLevel::Maximum);
    EXPECT_THROW(DecompressBuffer(bomb.data(), bomb.size(), 0, 1 << 20), EDeflateError);
    Bytes out;
    EXPECT_FALSE(DecompressKnownSize(bomb.data(), bomb.size(), 1 << 20, out));
    EXPECT_TRUE(out.empty());
}

#pragma once
// One field list per stored record. A record type declares its fields once,
// in stream order, as a template walk:
//
//     template <typename Fields, typename Script>
//     void VisitScriptFields(Fields& f, Script& s) { f("id", s.Id); f("name", s.Name); ... }
//
// and reading, writing and listing for dumps are visitors over that walk. The
// walk is a template over the record's constness, so the writer and the
// lister visit a const record and the reader a mutable one. A field's type
// decides how it is stored; types of higher layers (action lists) add their
// own ReadField/WriteField overloads next to their type.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/WireStream.h"

namespace vz {

inline void ReadField(MemoryStream& s, int32_t& v) { v = ReadInt32(s); }
inline void ReadField(MemoryStream& s, uint16_t& v) { v = ReadUInt16(s); }
inline void ReadField(MemoryStream& s, uint8_t& v) { v = ReadByte(s); }
inline void ReadField(MemoryStream& s, std::string& v) { v = ReadString(s); }
inline void ReadField(MemoryStream& s, std::vector<std::string>& v) { ReadStringList(s, v); }
template <typename T, size_t N>
void ReadField(MemoryStream& s, T (&v)[N]) {
    for (T& item : v) ReadField(s, item);
}

inline void WriteField(MemoryStream& s, int32_t v) { WriteInt32(s, v); }
inline void WriteField(MemoryStream& s, uint16_t v) { WriteInt16(s, static_cast<int16_t>(v)); }
inline void WriteField(MemoryStream& s, uint8_t v) { WriteByte(s, v); }
inline void WriteField(MemoryStream& s, const std::string& v) { WriteString(s, v); }
inline void WriteField(MemoryStream& s, const std::vector<std::string>& v) { WriteStringList(s, v); }
template <typename T, size_t N>
void WriteField(MemoryStream& s, const T (&v)[N]) {
    for (const T& item : v) WriteField(s, item);
}

// Fills a record's fields from a stream.
class FieldsFromStream {
public:
    explicit FieldsFromStream(MemoryStream& s) : s_(s) {}
    template <typename T>
    void operator()(const char*, T& value) {
        ReadField(s_, value);
    }
    // A stored int32 the format keeps no meaning for: read and dropped.
    void Unused() { ReadInt32(s_); }
    MemoryStream& Stream() { return s_; }

private:
    MemoryStream& s_;
};

// Writes a record's fields to a stream.
class FieldsToStream {
public:
    explicit FieldsToStream(MemoryStream& s) : s_(s) {}
    template <typename T>
    void operator()(const char*, const T& value) {
        WriteField(s_, value);
    }
    void Unused() { WriteInt32(s_, 0); }
    MemoryStream& Stream() { return s_; }

private:
    MemoryStream& s_;
};

}  // namespace vz

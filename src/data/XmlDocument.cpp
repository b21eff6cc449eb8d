/*
 * Parses XML text into a TXmlDocument, which is its own root node, and writes the tree back as
 * indented text. Names, texts and child and attribute lists are copied into the document's store,
 * so nothing in the tree points into the source. XmlParser walks elements in one loop without
 * recursion, and XmlWriter walks the tree with an explicit stack. Nodes freed with FreeSubtree are
 * reused by NewNode, and Clear drops everything along with the store.
 */
#include "data/XmlDocument.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace vz {

namespace {

constexpr std::string_view kCdataStart = "<![CDATA[";
constexpr std::string_view kCdataEnd = "]]>";
constexpr std::string_view kLineBreak = "\r\n";
// Up to this many attributes a linear search for a repeated name is cheaper
// than an index; a tag with thousands of attributes must not be quadratic.
constexpr size_t kLinearAttributeLookup = 8;
// Serialised text is handed out in pieces of about this size.
constexpr size_t kWriteChunk = size_t{1} << 16;

// Every control byte and space counts as blank; bytes from 0x80 up do not, thanks to the unsigned
// cast.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view Trim(std::string_view s) {
    size_t begin = 0, end = s.size();
    while (begin < end && IsBlank(s[begin])) ++begin;
    while (end > begin && IsBlank(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

// Every branch of the element grammar ends by parsing the next element with
// some parent, so one loop over "the parent of the next element" walks the
// whole document with no recursion. A node's children are gathered on a
// stack shared by all open elements and moved into the store as one exact
// list when the element closes (or the parse stops).
class XmlParser {
public:
    XmlParser(TXmlDocument& doc, std::string_view source) : doc_(doc), src_(source) {}

    size_t Cursor() const { return cursor_; }

    // Open elements are closed even when parsing fails, so the partial tree is whole enough to be
    // written into the error text.
    void Parse(size_t start) {
        cursor_ = start;
        try {
            ParseElements();
        } catch (const ParseError&) {
            CloseAll();
            throw;
        }
        CloseAll();
    }

private:
    // firstChild marks where this element's children begin on pending_; when it closes, every
    // entry from there on is a direct child.
    struct OpenElement {
        TXmlNode* node;
        size_t firstChild;  // index into pending_
    };
    struct NameSlot {
        std::string_view name;
        XmlBytes stored = nullptr;
    };

    [[noreturn]] static void Fail(const std::string& message) { throw ParseError(message); }

    void ParseElements() {
        // parent is the element the next tag belongs to; null means the tag is the root, which
        // becomes the document itself.
        TXmlNode* parent = nullptr;
        for (;;) {
            size_t n = src_.find('<', cursor_);
            if (n == std::string_view::npos) Fail("Missing <");
            size_t a = src_.find('>', n);
            if (a == std::string_view::npos) Fail("Missing >");
            std::string_view tag = src_.substr(n + 1, a - n - 1);
            cursor_ = a + 1;
            // A closing tag closes the innermost open element; closing the root ends the parse,
            // and anything after it is not read.
            if (!tag.empty() && tag.front() == '/') {
                if (parent == nullptr) Fail("Closing tag where no element is open");
                CloseInnermost();
                if (parent->Parent() == nullptr) return;
                parent = parent->Parent();
                continue;
            }
            // A trailing slash marks an empty element, e.g. <img src='x' />; the slash is dropped
            // and the rest trimmed.
            bool empty = !tag.empty() && tag.back() == '/';
            if (empty) tag = Trim(tag.substr(0, tag.size() - 1));
            size_t space = tag.find(' ');
            std::string_view name = tag.substr(0, space);
            std::string_view attributes =
                space == std::string_view::npos ? std::string_view() : Trim(tag.substr(space + 1));

            TXmlNode* node = &doc_;
            if (parent) {
                if (pending_.size() - open_.back().firstChild == kMaxXmlListCount)
                    Fail("Too many child elements");
                node = doc_.NewNode(parent);
                pending_.push_back(node);
            }
            node->name_ = StoreName(name);
            if (!attributes.empty()) ParseAttributes(*node, attributes);
            // Only a non-empty element reads text and becomes the parent of what follows; an empty
            // root ends the parse at once.
            if (!empty) {
                ParseText(*node);
                open_.push_back({node, pending_.size()});
                parent = node;
            } else if (!parent) {
                return;
            }
        }
    }

    // Only the text right after a start tag is kept; text after a child or a closing tag is passed
    // over by the next search for '<'.
    void ParseText(TXmlNode& node) {
        size_t from = src_.find('<', cursor_);
        if (from == std::string_view::npos) Fail("Expected < when parsing text");
        // When the next '<' opens a CDATA section, its content up to the first ]]> becomes the
        // text, so it may hold '<'; text before it is dropped.
        if (src_.compare(from, kCdataStart.size(), kCdataStart) == 0) {
            size_t contentStart = from + kCdataStart.size();
            size_t end = src_.find(kCdataEnd, contentStart);
            if (end == std::string_view::npos) Fail("Expected ]]> when parsing CDATA section");
            node.text_ = doc_.store_.Copy(Trim(src_.substr(contentStart, end - contentStart)));
            cursor_ = end + kCdataEnd.size();
        } else {
            node.text_ = doc_.store_.Copy(Trim(src_.substr(cursor_, from - cursor_)));
            cursor_ = from;
        }
    }

    // The attributes gather in a list the parser reuses and go to the store
    // as one exact list, also when the tag turns out broken.
    void ParseAttributes(TXmlNode& node, std::string_view s) {
        // attributeNames_ is not cleared: only its first attributes_.size() entries count, and
        // they are overwritten as the tag is read.
        attributes_.clear();
        index_.clear();
        try {
            size_t pos = 0;
            while (pos < s.size()) {
                // Example: for a="1" b='2' the first pass stores a with 1 and resumes after the
                // closing quote, where Trim drops the space before b.
                size_t e = s.find('=', pos);
                if (e == std::string_view::npos) Fail("missing = when parsing attributes");
                // The quote must follow '=' directly; either kind works, and the value runs
                // untrimmed to the next quote of the same kind.
                char quote = e + 1 < s.size() ? s[e + 1] : '\0';
                if (quote != '"' && quote != '\'')
                    Fail("missing value delimiter when parsing attributes");
                size_t close = s.find(quote, e + 2);
                if (close == std::string_view::npos)
                    Fail(std::string("Expected closing ") + quote + " when parsing attributes");
                Store(Trim(s.substr(pos, e - pos)), s.substr(e + 2, close - e - 2));
                pos = close + 1;
            }
        } catch (const ParseError&) {
            // Attributes read before the failure still reach the node, so the partial tree shows
            // them.
            CommitAttributes(node);
            throw;
        }
        CommitAttributes(node);
    }

    // The first attribute of a name keeps its place; a repeated one only
    // replaces its value.
    void Store(std::string_view name, std::string_view value) {
        size_t count = attributes_.size();
        size_t found = count;
        // Up to eight stored attributes are searched in order; past that, index_ is built once
        // from the names so far and then kept current.
        if (count <= kLinearAttributeLookup) {
            for (size_t i = 0; i < count; ++i) {
                if (attributeNames_[i] == name) {
                    found = i;
                    break;
                }
            }
        } else {
            if (index_.empty())
                for (size_t i = 0; i < count; ++i) index_.emplace(attributeNames_[i], i);
            auto it = index_.find(name);
            if (it != index_.end()) found = it->second;
        }
        // A repeated name only replaces the value in place, so it neither moves nor counts toward
        // the limit.
        if (found < count) {
            attributes_[found].value_ = doc_.store_.Copy(value);
            return;
        }
        if (count == kMaxXmlListCount) Fail("Too many attributes");
        TXmlAttribute added;
        added.name_ = StoreName(name);
        added.value_ = doc_.store_.Copy(value);
        attributes_.push_back(added);
        if (count < attributeNames_.size())
            attributeNames_[count] = name;
        else
            attributeNames_.push_back(name);
        if (!index_.empty()) index_.emplace(name, count);
    }

    void CommitAttributes(TXmlNode& node) {
        if (attributes_.empty()) return;
        size_t bytes = attributes_.size() * sizeof(TXmlAttribute);
        auto* list = static_cast<TXmlAttribute*>(doc_.store_.AllocateObjects(bytes));
        std::copy(attributes_.begin(), attributes_.end(), list);
        node.attributes_ = list;
        node.attributeCount_ = static_cast<uint32_t>(attributes_.size());
        attributes_.clear();
    }

    void CloseInnermost() {
        OpenElement open = open_.back();
        open_.pop_back();
        // Descendants were already closed and cut off, so these entries are exactly the direct
        // children, in document order.
        size_t count = pending_.size() - open.firstChild;
        if (count == 0) return;
        auto* list =
            static_cast<TXmlNode**>(doc_.store_.AllocateObjects(count * sizeof(TXmlNode*)));
        std::copy(pending_.begin() + static_cast<std::ptrdiff_t>(open.firstChild), pending_.end(),
                  list);
        open.node->children_ = list;
        open.node->childCount_ = static_cast<uint32_t>(count);
        pending_.resize(open.firstChild);
    }

    void CloseAll() {
        while (!open_.empty()) CloseInnermost();
    }

    // Element and attribute names repeat throughout a document; a small
    // cache of recent names lets them share one stored copy.
    XmlBytes StoreName(std::string_view name) {
        // Empty names stay null, and names over 32 bytes are always copied fresh.
        if (name.empty()) return nullptr;
        if (name.size() > kMaxCachedName) return doc_.store_.Copy(name);
        size_t hash = name.size();
        // The hash starts at the length: for "a", 1 * 31 + 97 = 128, which selects slot 0 of 64.
        for (unsigned char c : name) hash = hash * kNameHashFactor + c;
        NameSlot& slot = names_[hash % kNameSlots];
        // A different name landing in the same slot replaces it, so the cache keeps only the
        // latest name per slot.
        if (slot.stored && slot.name == name) return slot.stored;
        slot.stored = doc_.store_.Copy(name);
        slot.name = XmlStore::View(slot.stored);
        return slot.stored;
    }

    static constexpr size_t kMaxCachedName = 32;
    static constexpr size_t kNameSlots = 64;
    static constexpr size_t kNameHashFactor = 31;

    TXmlDocument& doc_;
    std::string_view src_;
    size_t cursor_ = 0;  // 0-based; reported 1-based
    std::vector<TXmlNode*> pending_;
    std::vector<OpenElement> open_;
    std::vector<TXmlAttribute> attributes_;
    // The names of attributes_ as read, for finding repeated ones.
    std::vector<std::string_view> attributeNames_;
    std::unordered_map<std::string_view, size_t> index_;
    std::array<NameSlot, kNameSlots> names_{};
};

namespace {

class XmlWriter {
public:
    explicit XmlWriter(const std::function<void(std::string_view)>* sink) : sink_(sink) {}

    // Each frame holds an open element and the index of its next child; a child that stays open is
    // pushed, and an exhausted frame writes its end tag and pops. Example: root a with one empty
    // child b x="1" gives <a>, a line break, two spaces, <b x="1"/>, a line break and </a>.
    void Write(const TXmlNode& root) {
        struct Frame {
            const TXmlNode* node;
            size_t next;
        };
        std::vector<Frame> stack;
        if (Open(root, 0)) stack.push_back({&root, 0});
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next < top.node->ChildCount()) {
                const TXmlNode& child = *top.node->Child(top.next++);
                out_ += kLineBreak;
                if (Open(child, stack.size())) stack.push_back({&child, 0});
            } else {
                // A text-only element closes on its own line's end.
                if (top.node->ChildCount() > 0) {
                    out_ += kLineBreak;
                    Indent(stack.size() - 1);
                }
                out_ += "</";
                out_ += top.node->Name();
                out_ += '>';
                stack.pop_back();
            }
            FlushIfFull();
        }
        Flush();
    }

    std::string Take() { return std::move(out_); }

private:
    // Writes the start (or empty) tag; true when the element stays open.
    bool Open(const TXmlNode& node, size_t level) {
        Indent(level);
        out_ += '<';
        out_ += node.Name();
        for (const TXmlAttribute& a : node.Attributes()) {
            out_ += ' ';
            out_ += a.Name();
            out_ += "=\"";
            out_ += a.Value();
            out_ += '"';
        }
        // No children and no text make a self-closing tag, and the element is not pushed.
        if (node.ChildCount() == 0 && node.Text().empty()) {
            out_ += "/>";
            return false;
        }
        out_ += '>';
        out_ += node.Text();
        return true;
    }

    // Two spaces per level, capped at kMaxXmlIndentLevel levels so deep trees cannot widen lines
    // without bound.
    void Indent(size_t level) { out_.append(2 * std::min(level, kMaxXmlIndentLevel), ' '); }

    void FlushIfFull() {
        if (sink_ && out_.size() >= kWriteChunk) Flush();
    }
    void Flush() {
        if (!sink_) return;
        (*sink_)(out_);
        out_.clear();
    }

    const std::function<void(std::string_view)>* sink_;
    std::string out_;
};

}  // namespace

// Storage comes from the free list when FreeSubtree left nodes there, linked through their parent_
// fields, otherwise from the store; either way a fresh TXmlNode is constructed in place.
TXmlNode* TXmlDocument::NewNode(TXmlNode* parent) {
    void* room = freeNodes_;
    if (freeNodes_)
        freeNodes_ = freeNodes_->parent_;
    else
        room = store_.AllocateObjects(sizeof(TXmlNode));
    auto* node = new (room) TXmlNode(this);
    node->parent_ = parent;
    return node;
}

void TXmlDocument::FreeSubtree(TXmlNode* root) {
    std::vector<TXmlNode*> pending{root};
    // Walks with an explicit stack, so deep subtrees need no recursion; each visited node's owned
    // parts are released and the node is pushed onto the free list.
    while (!pending.empty()) {
        TXmlNode* node = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), node->children_, node->children_ + node->childCount_);
        node->ReleaseOwned();
        node->parent_ = freeNodes_;
        freeNodes_ = node;
    }
}

void TXmlDocument::Clear() {
    // Without owned texts or lists the store holds everything, and freeing
    // it is all there is to do.
    if (owned_ > 0) {
        std::vector<TXmlNode*> pending{this};
        while (!pending.empty()) {
            TXmlNode* node = pending.back();
            pending.pop_back();
            pending.insert(pending.end(), node->children_, node->children_ + node->childCount_);
            node->ReleaseOwned();
        }
    }
    name_ = text_ = nullptr;
    children_ = nullptr;
    attributes_ = nullptr;
    childCount_ = childCapacity_ = attributeCount_ = attributeCapacity_ = 0;
    // The free list is reset because its nodes live in the store released below.
    freeNodes_ = nullptr;
    owned_ = 0;
    store_.Release();
}

// Returns an empty string on success, else the error text; earlier content is cleared first, even
// when parsing then fails.
std::string TXmlDocument::ParseXml(std::string_view source) {
    Clear();
    // A declaration is skipped unread; without its end nothing is parsed.
    size_t start = 0;
    size_t n = source.find('<');
    if (n != std::string_view::npos && n + 1 < source.size() && source[n + 1] == '?') {
        size_t m = source.find("?>", n);
        if (m == std::string_view::npos) return "Missing ?> in xml declaration.";
        start = m + 2;
    }
    XmlParser parser(*this, source);
    try {
        parser.Parse(start);
        return {};
    } catch (const ParseError& e) {
        // The 0-based cursor p is reported as p + 1, and the quoted excerpt starts kXmlErrorLead
        // bytes before p, or at the start of the source.
        size_t cursor = parser.Cursor() + 1;
        size_t quoteStart = cursor > kXmlErrorLead ? cursor - kXmlErrorLead - 1 : 0;
        std::string text = e.what();
        text += " near ";
        if (quoteStart < source.size()) text += source.substr(quoteStart, kXmlErrorWindow);
        text += kLineBreak;
        text += "Error position=" + std::to_string(cursor);
        text += kLineBreak;
        text += XmlText();
        return text;
    }
}

std::string TXmlDocument::LoadXmlFromFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw std::runtime_error("Cannot open file \"" + path + "\"");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file \"" + path + "\"");
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0) throw std::runtime_error("Cannot read file \"" + path + "\"");
    std::string source(static_cast<size_t>(size), '\0');
    // Open and read failures throw, while parse errors come back as text; an empty file gives the
    // "Missing <" message.
    if (!in.read(source.data(), size))
        throw std::runtime_error("Cannot read file \"" + path + "\"");
    return ParseXml(source);
}

std::string TXmlDocument::XmlText() const {
    XmlWriter writer(nullptr);
    writer.Write(*this);
    return writer.Take();
}

void TXmlDocument::WriteXml(const std::function<void(std::string_view)>& sink) const {
    XmlWriter writer(&sink);
    writer.Write(*this);
}

void TXmlDocument::SaveXmlToFile(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("Cannot create file \"" + path + "\"");
    bool ok = true;
    // After the first failed write, later pieces are skipped, but the file is still closed before
    // the error is thrown.
    WriteXml([&](std::string_view piece) {
        if (ok && !piece.empty() &&
            std::fwrite(piece.data(), 1, piece.size(), file) != piece.size())
            ok = false;
    });
    if (std::fclose(file) != 0) ok = false;
    if (!ok) throw std::runtime_error("Cannot write file \"" + path + "\"");
}

}  // namespace vz

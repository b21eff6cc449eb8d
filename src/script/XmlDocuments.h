#pragma once
// The named XML documents a character keeps and the script actions on them.
// Every node action works on the children of the current document's root,
// in document order, comparing node and attribute names ignoring case.
// Values come in decoded; a returned value is what the action stores in its
// variable (none: the action stores nothing).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/XmlDocument.h"
#include "data/uTemporaryFile.h"
#include "platform/Folders.h"
#include "script/TextTemplates.h"

namespace vz {

// The body behind an address, or none when the fetch failed (an exception
// counts as a failure too).
using XmlFetch = std::function<std::optional<std::string>(const std::string& address)>;

struct XmlDocumentServices {
    const ScriptTexts* texts = nullptr;        // file look-up and folder macros
    IFolders* folders = nullptr;               // the documents folder for saving
    TTemporaryFile* temporaryFiles = nullptr;  // none: a download is parsed from memory
    XmlFetch fetch;                            // none: every fetch fails
};

// The last-error value a load of a missing file sets.
inline constexpr int32_t kXmlFileNotFound = 404;
inline constexpr const char* kDefaultXmlDocument = "DEFAULT";

enum class XmlLoadResult {
    NoDocument,  // no document is current: nothing happened, no script runs
    Loaded,      // run the success script
    Failed,      // run the failure script
};

struct XmlLoadOutcome {
    XmlLoadResult result = XmlLoadResult::NoDocument;
    std::optional<int32_t> lastError;  // set: store it as the last error
};

class XmlDocuments {
public:
    // Starts with the document DEFAULT, current.
    explicit XmlDocuments(XmlDocumentServices services);

    // Select XML Document: an empty name means DEFAULT; an unknown name
    // makes a new empty document.
    void Select(const std::string& name);
    // Delete XML Document: afterwards no document is current.
    void DeleteCurrent();
    TXmlDocument* Current() const { return current_; }
    // Upper-cased, parallel to the documents.
    const std::vector<std::string>& Names() const { return names_; }

    XmlLoadOutcome LoadFromAddress(const std::string& address);
    XmlLoadOutcome LoadFile(const std::string& file);
    // Save XML File: only names ending in ".xml" (any case) are saved, into
    // the documents folder, or, when the name holds "{", where its leading
    // folder macro says. Names that climb out with ".." are refused. Returns
    // whether a file was written; throws std::runtime_error when writing
    // fails.
    bool SaveFile(const std::string& fileName);

    void AddNode(const std::string& name, const std::string& attributeName,
                 const std::string& attributeValue);
    void DeleteNode(const std::string& name, int32_t occurrence);
    std::optional<int32_t> CountNodes(const std::string& name) const;
    std::optional<int32_t> CountAttributes(const std::string& name, int32_t occurrence) const;
    std::optional<std::string> GetNodeName(int32_t position) const;
    // The occurrence counts matching attributes over all matching nodes.
    std::optional<std::string> GetAttribute(const std::string& name,
                                            const std::string& attributeName,
                                            int32_t occurrence) const;
    void SetAttribute(const std::string& name, const std::string& attributeName, int32_t occurrence,
                      const std::string& value);
    // The occurrence counts nodes; a missing attribute is appended.
    void SetOrAddAttribute(const std::string& name, const std::string& attributeName,
                           int32_t occurrence, const std::string& value);
    std::optional<std::string> GetAttributeName(const std::string& name, int32_t occurrence,
                                                int32_t position) const;
    void DeleteAttribute(const std::string& name, int32_t occurrence, int32_t position);

private:
    // False when there is no document or the occurrence is not smaller than
    // the number of root children.
    bool OccurrenceInRange(int32_t occurrence) const;
    TXmlNode* FindNode(const std::string& name, int32_t occurrence) const;
    struct AttributeRef {
        TXmlNode* node = nullptr;
        size_t index = 0;
    };
    AttributeRef FindAttribute(const std::string& name, const std::string& attributeName,
                               int32_t occurrence) const;
    std::optional<std::string> SavePath(const std::string& fileName) const;

    XmlDocumentServices services_;
    std::vector<std::unique_ptr<TXmlDocument>> documents_;
    std::vector<std::string> names_;
    TXmlDocument* current_ = nullptr;
};

}  // namespace vz

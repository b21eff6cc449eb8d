#include "script/XmlDocuments.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "data/TextRules.h"

namespace vz {

namespace {

constexpr const char* kSavedExtension = ".XML";
constexpr const char* kDownloadExtension = "XML";
// Written first under this suffix and renamed, so a failed save never
// leaves a truncated document under the real name.
constexpr const char* kPartialSuffix = ".partial";
constexpr const char* kFolderMacros[] = {"{MYDOCUMENT}", "{TEMP}", "{CURRDIR}"};

std::string Extension(const std::string& name) {
    size_t at = name.find_last_of(".\\:/");
    if (at == std::string::npos || name[at] != '.') return {};
    return name.substr(at);
}

std::string WithSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool ClimbsOut(const std::string& name) {
    size_t start = 0;
    for (;;) {
        size_t end = name.find_first_of("/\\", start);
        std::string part = name.substr(start, end == std::string::npos ? end : end - start);
        if (part == "..") return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

bool SameName(std::string_view a, const std::string& b) {
    return vz::SameName(std::string(a), b);
}

bool StartsWithFolderMacro(const std::string& name) {
    std::string upper = UpperText(name);
    for (const char* macro : kFolderMacros)
        if (upper.rfind(macro, 0) == 0) return true;
    return false;
}

}  // namespace

XmlDocuments::XmlDocuments(XmlDocumentServices services) : services_(std::move(services)) {
    Select("default");
}

void XmlDocuments::Select(const std::string& name) {
    std::string key = UpperText(name.empty() ? std::string(kDefaultXmlDocument) : name);
    auto it = std::find(names_.begin(), names_.end(), key);
    if (it != names_.end()) {
        current_ = documents_[static_cast<size_t>(it - names_.begin())].get();
        return;
    }
    documents_.push_back(std::make_unique<TXmlDocument>());
    names_.push_back(std::move(key));
    current_ = documents_.back().get();
}

void XmlDocuments::DeleteCurrent() {
    for (size_t i = 0; i < documents_.size(); ++i) {
        if (documents_[i].get() == current_) {
            documents_.erase(documents_.begin() + static_cast<std::ptrdiff_t>(i));
            names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    current_ = nullptr;
}

XmlLoadOutcome XmlDocuments::LoadFromAddress(const std::string& address) {
    if (!current_) return {};
    XmlLoadOutcome failed{XmlLoadResult::Failed, std::nullopt};
    if (!services_.fetch) return failed;
    try {
        std::optional<std::string> body = services_.fetch(address);
        if (!body) return failed;
        if (services_.temporaryFiles) {
            std::string path = services_.temporaryFiles->WriteTempFile(kDownloadExtension,
                                                                       body->data(), body->size());
            if (path.empty()) return failed;
            body.reset();
            current_->LoadXmlFromFile(path);
        } else {
            current_->ParseXml(*body);
        }
    } catch (const std::exception&) {
        return failed;
    }
    return {XmlLoadResult::Loaded, std::nullopt};
}

XmlLoadOutcome XmlDocuments::LoadFile(const std::string& file) {
    if (!current_) return {};
    std::string path;
    if (services_.texts) {
        path = services_.texts->ResolveFile(file);
    } else {
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) path = file;
    }
    if (path.empty()) return {XmlLoadResult::Failed, kXmlFileNotFound};
    try {
        current_->LoadXmlFromFile(path);
    } catch (const std::exception&) {
        return {XmlLoadResult::Failed, std::nullopt};
    }
    return {XmlLoadResult::Loaded, std::nullopt};
}

std::optional<std::string> XmlDocuments::SavePath(const std::string& fileName) const {
    if (UpperText(Extension(fileName)) != kSavedExtension) return std::nullopt;
    if (ClimbsOut(fileName)) return std::nullopt;
    if (fileName.find('{') == std::string::npos) {
        if (!services_.folders) return std::nullopt;
        std::string documents = services_.folders->DocumentsFolder();
        if (documents.empty()) return std::nullopt;
        return WithSlashes(documents + "\\" + fileName);
    }
    // A macro anywhere but in front could put the file in any folder.
    if (!services_.texts || !StartsWithFolderMacro(fileName)) return std::nullopt;
    std::string expanded = services_.texts->ExpandPathMacros(fileName);
    if (ClimbsOut(expanded)) return std::nullopt;
    return WithSlashes(expanded);
}

bool XmlDocuments::SaveFile(const std::string& fileName) {
    if (!current_) return false;
    std::optional<std::string> path = SavePath(fileName);
    if (!path) return false;
    const std::string partial = *path + kPartialSuffix;
    try {
        current_->SaveXmlToFile(partial);
        std::filesystem::rename(partial, *path);
    } catch (const std::exception&) {
        std::error_code ec;
        std::filesystem::remove(partial, ec);
        throw std::runtime_error("Cannot create file \"" + *path + "\"");
    }
    return true;
}

void XmlDocuments::AddNode(const std::string& name, const std::string& attributeName,
                           const std::string& attributeValue) {
    if (!current_) return;
    current_->AddChild(name)->AppendAttribute(attributeName, attributeValue);
}

bool XmlDocuments::OccurrenceInRange(int32_t occurrence) const {
    return current_ && (occurrence < 0 || static_cast<size_t>(occurrence) < current_->ChildCount());
}

TXmlNode* XmlDocuments::FindNode(const std::string& name, int32_t occurrence) const {
    if (!current_ || occurrence < 0) return nullptr;
    int32_t k = occurrence;
    for (TXmlNode* child : current_->Children()) {
        if (!SameName(child->Name(), name)) continue;
        if (k == 0) return child;
        --k;
    }
    return nullptr;
}

void XmlDocuments::DeleteNode(const std::string& name, int32_t occurrence) {
    if (!OccurrenceInRange(occurrence) || occurrence < 0) return;
    int32_t k = occurrence;
    for (size_t i = 0; i < current_->ChildCount(); ++i) {
        if (!SameName(current_->Child(i)->Name(), name)) continue;
        if (k == 0) {
            current_->DeleteChild(i);
            return;
        }
        --k;
    }
}

std::optional<int32_t> XmlDocuments::CountNodes(const std::string& name) const {
    if (!current_) return std::nullopt;
    int32_t count = 0;
    for (const TXmlNode* child : current_->Children())
        if (SameName(child->Name(), name)) ++count;
    return count;
}

std::optional<int32_t> XmlDocuments::CountAttributes(const std::string& name,
                                                     int32_t occurrence) const {
    if (!OccurrenceInRange(occurrence)) return std::nullopt;
    TXmlNode* node = FindNode(name, occurrence);
    return node ? static_cast<int32_t>(node->AttributeCount()) : 0;
}

std::optional<std::string> XmlDocuments::GetNodeName(int32_t position) const {
    if (!current_ || position < 0 || static_cast<size_t>(position) >= current_->ChildCount())
        return std::nullopt;
    return std::string(current_->Child(static_cast<size_t>(position))->Name());
}

XmlDocuments::AttributeRef XmlDocuments::FindAttribute(const std::string& name,
                                                       const std::string& attributeName,
                                                       int32_t occurrence) const {
    if (!OccurrenceInRange(occurrence) || occurrence < 0) return {};
    int32_t k = occurrence;
    for (TXmlNode* child : current_->Children()) {
        if (!SameName(child->Name(), name)) continue;
        const auto attributes = child->Attributes();
        for (size_t i = 0; i < attributes.size(); ++i) {
            if (!SameName(attributes[i].Name(), attributeName)) continue;
            if (k == 0) return {child, i};
            --k;
        }
    }
    return {};
}

std::optional<std::string> XmlDocuments::GetAttribute(const std::string& name,
                                                      const std::string& attributeName,
                                                      int32_t occurrence) const {
    AttributeRef found = FindAttribute(name, attributeName, occurrence);
    if (!found.node) return std::nullopt;
    return std::string(found.node->AttributeValue(found.index));
}

void XmlDocuments::SetAttribute(const std::string& name, const std::string& attributeName,
                                int32_t occurrence, const std::string& value) {
    AttributeRef found = FindAttribute(name, attributeName, occurrence);
    if (found.node) found.node->SetAttributeValue(found.index, value);
}

void XmlDocuments::SetOrAddAttribute(const std::string& name, const std::string& attributeName,
                                     int32_t occurrence, const std::string& value) {
    if (!OccurrenceInRange(occurrence)) return;
    TXmlNode* node = FindNode(name, occurrence);
    if (!node) return;
    const auto attributes = node->Attributes();
    for (size_t i = 0; i < attributes.size(); ++i) {
        if (SameName(attributes[i].Name(), attributeName)) {
            node->SetAttributeValue(i, value);
            return;
        }
    }
    node->AppendAttribute(attributeName, value);
}

std::optional<std::string> XmlDocuments::GetAttributeName(const std::string& name,
                                                          int32_t occurrence,
                                                          int32_t position) const {
    if (!OccurrenceInRange(occurrence)) return std::nullopt;
    TXmlNode* node = FindNode(name, occurrence);
    if (!node || position < 0 || static_cast<size_t>(position) >= node->AttributeCount())
        return std::nullopt;
    return std::string(node->AttributeName(static_cast<size_t>(position)));
}

void XmlDocuments::DeleteAttribute(const std::string& name, int32_t occurrence, int32_t position) {
    if (!OccurrenceInRange(occurrence)) return;
    TXmlNode* node = FindNode(name, occurrence);
    if (node && position >= 0) node->DeleteAttribute(static_cast<size_t>(position));
}

}  // namespace vz

/*
 * Reads and edits the name lists in a database's list file through IniDocument. Entries loads the
 * file afresh on every call, while Add and Delete each make one locked read-and-write with
 * IniDocument::Update. error_ and refused_ describe only the last call, for the caller to show.
 * Chosen turns a range of shown rows into name and occurrence pairs, which Delete matches entry by
 * entry, so duplicate names in a hand-edited file are told apart.
 */
#include "model/lists/ListFile.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include "platform/Colors.h"
#include "platform/IniFile.h"

std::optional<int32_t> ListEntry::Colour() const { return Colors::Parse(value); }

std::vector<ListEntry> ListFile::Entries(const QString& section) const {
    // Cleared first, so a failed load leaves its reason here and an empty list.
    error_.clear();
    std::vector<ListEntry> out;
    if (path_.isEmpty()) return out;
    IniDocument doc;
    if (!doc.Load(path_, &error_)) return out;
    const auto entries = doc.Entries(section);
    // A name found twice in a hand-edited file reads, as a lookup by that
    // name would, the value of the first entry spelled so.
    QHash<QString, QString> first;
    for (const auto& [key, value] : entries)
        if (!first.contains(key)) first.insert(key, value);
    // At most kMaxEntries entries are returned, but the first-value table above is built from
    // every entry.
    const size_t count = std::min(entries.size(), size_t(kMaxEntries));
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const QString& key = entries[i].first;
        // An empty key still counts against the cap.
        if (key.isEmpty()) continue;
        out.push_back({key, first.value(key)});
    }
    return out;
}

QStringList ListFile::Names(const QString& section) const {
    QStringList out;
    for (const ListEntry& e : Entries(section)) out << e.name;
    return out;
}

bool ListFile::Add(const QString& section, const QString& name, const QString& value) {
    // refused_ marks a name that was rejected, as opposed to a file that could not be written.
    error_ = NameProblem(name);
    refused_ = !error_.isEmpty();
    if (refused_) return false;
    if (path_.isEmpty()) {
        error_ = QStringLiteral("No database is open.");
        return false;
    }
    // Looked up and written under the file's lock, so a name another window
    // lists meanwhile is seen.
    QString listedAs;
    const bool written = IniDocument::Update(
        path_,
        [&](IniDocument& doc, bool& changed) {
            // An exact match anywhere in the section wins and lets SetValue replace its value. A
            // match differing only in case refuses the add and names the listed spelling. With
            // "Paint" listed, adding "paint" is refused, while adding "Paint" rewrites its value.
            const QString folded = name.toCaseFolded();
            for (const auto& entry : doc.Entries(section)) {
                if (entry.first == name) {
                    listedAs.clear();
                    break;
                }
                if (listedAs.isEmpty() && entry.first.toCaseFolded() == folded) listedAs = entry.first;
            }
            if (!listedAs.isEmpty()) return false;
            doc.SetValue(section, name, value);
            changed = true;
            return true;
        },
        &error_);
    if (!listedAs.isEmpty()) {
        refused_ = true;
        error_ = QStringLiteral("\"%1\" is already in the list.").arg(listedAs);
        return false;
    }
    return written;
}

bool ListFile::Delete(const QString& section, const std::vector<ListedName>& chosen) {
    error_.clear();
    refused_ = false;
    if (chosen.empty()) return true;
    if (path_.isEmpty()) {
        error_ = QStringLiteral("No database is open.");
        return false;
    }
    QSet<QPair<QString, int>> gone;
    for (const ListedName& entry : chosen) gone.insert({entry.name, entry.occurrence});
    // One read, one write, under the file's lock: either every chosen entry
    // goes or none does, and no other writer's entry is lost.
    return IniDocument::Update(
        path_,
        [&](IniDocument& doc, bool& changed) {
            QHash<QString, int> seen;
            // Each key's occurrences are numbered in the order the predicate is asked, as Chosen
            // numbers them. With "A", "B", "A" and the third row chosen, the pair is {"A", 1}, so
            // only the second "A" goes.
            changed = doc.RemoveEntries(section, [&](const QString& key) { return gone.contains({key, seen[key]++}); });
            // A section left with no entries is removed too.
            if (doc.HasSection(section) && doc.Entries(section).empty()) changed |= doc.RemoveSection(section);
            return true;
        },
        &error_);
}

std::vector<ListedName> ListFile::Chosen(const QStringList& listed, int first, int last) {
    std::vector<ListedName> out;
    QHash<QString, int> seen;
    // The range is inclusive, and names above `first` still count toward each occurrence.
    for (int i = 0; i < listed.size() && i <= last; ++i) {
        const int occurrence = seen[listed[i]]++;
        if (i >= first) out.push_back({listed[i], occurrence});
    }
    return out;
}

QString ListFile::NameProblem(const QString& name) {
    if (name.trimmed().isEmpty()) return QStringLiteral("Please enter a name.");
    // The front and back are safe to read here because the trimmed check above ruled out an empty
    // name.
    if (name.front().isSpace() || name.back().isSpace())
        return QStringLiteral("A name cannot begin or end with a blank.");
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("A name cannot contain tabs or line breaks.");
    if (name.contains(QLatin1Char('=')))
        return QStringLiteral("A name cannot contain \"=\".");
    const QChar first = name.front();
    if (first == QLatin1Char('[') || first == QLatin1Char(';') || first == QLatin1Char('"'))
        return QStringLiteral("A name cannot begin with \"[\", \";\" or a quotation mark.");
    return {};
}

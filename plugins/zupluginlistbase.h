#pragma once

#include <QString>

class QDomDocument;

// Owns the XML document of one plug-in catalogue, kept in one file in the
// application's data folder: folder + "/" + list name + ".xml". A file that
// does not read whole is kept aside with ".bad" appended; the document
// keeps the entries that can be read from it (those marked damaged among
// them, so a module that brought the program down stays skipped), or
// starts anew when it holds no catalogue of that name.
class ZuPluginListBase
{
public:
    // Reads the file when it exists; otherwise starts a document with a
    // root element named after the list.
    explicit ZuPluginListBase(const QString& name);
    // Saves, then deletes the document.
    virtual ~ZuPluginListBase();

    ZuPluginListBase(const ZuPluginListBase&) = delete;
    ZuPluginListBase& operator=(const ZuPluginListBase&) = delete;

    // Replaces the file with the document (indentation 1); a failed write
    // keeps the old file. False on failure or for a list without name.
    bool save();

    QString listName() const { return m_name; }
    QString folder() const { return m_folder; }
    // The catalogue file, and where an unreadable one is kept.
    QString filePath() const;
    QString setAsidePath() const;
    QDomDocument* document() const { return m_document; }

private:
    enum class Reading
    {
        Whole,
        Salvaged,
        Unreadable
    };
    // Fills the document from the file.
    Reading load(const QString& path);
    // Fills the document with the root and each of its elements that is
    // complete before the first fault of the text, less the elements and
    // attributes whose names the document reader refuses; false without a
    // root of the list's name.
    bool salvage(const QByteArray& text);
    // Moves an unreadable file out of the way.
    void setAside(const QString& path);
    void startDocument();

    QString m_name;
    QString m_folder;
    QDomDocument* m_document = nullptr;
};

#pragma once

#include <QString>

class QDomDocument;

// Owns the XML document of one plug-in catalogue, kept in one file in the
// application's data folder: folder + "/" + list name + ".xml". A file that
// does not hold a catalogue of that name is kept aside with ".bad" appended
// and a new document started.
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
    // Fills the document from the file; false when it holds no catalogue.
    bool load(const QString& path);
    // Moves an unreadable file out of the way.
    void setAside(const QString& path);
    void startDocument();

    QString m_name;
    QString m_folder;
    QDomDocument* m_document = nullptr;
};

#pragma once

#include "views/zutableitem.h"

#include <QMetaType>
#include <QString>

class ZuTableModel;

// Friendship code of a row (0 none, 1 sent, 2 received, 3 friends) and its
// online code (0 or 1), as the lists of users hand them to their painters.
enum CovaBuddyType : qint32 {};
enum CovaBuddyOnlineType : qint32 {};
Q_DECLARE_METATYPE(CovaBuddyType)
Q_DECLARE_METATYPE(CovaBuddyOnlineType)

// The row of a list of cloud users: profile texts and the two codes.
class CovaBuddyTableItem : public ZuTableItem
{
    Q_OBJECT

public:
    static constexpr int kBuddyTypeRole = 257;
    static constexpr int kOnlineTypeRole = 258;

    explicit CovaBuddyTableItem(ZuTableModel* model);

    // A list's answer for a row: role 257 the friendship code, role 258 the
    // online code; an invalid variant for other roles and other rows.
    static QVariant codeData(const ZuTableItem* item, int role);
    // A code read back from a role: another type converted, a failed
    // conversion 0.
    static int codeOf(const QVariant& data);

    void setName(const QString& name) { m_name = name; }
    const QString& name() const { return m_name; }
    const QString& city() const { return m_city; }
    const QString& location() const { return m_location; }
    const QString& language() const { return m_language; }
    const QString& instruments() const { return m_instruments; }
    const QString& about() const { return m_about; }
    const QString& band() const { return m_band; }
    const QString& skills() const { return m_skills; }
    const QString& genre() const { return m_genre; }
    void setCity(const QString& text) { m_city = text; }
    void setLocation(const QString& text) { m_location = text; }
    void setLanguage(const QString& text) { m_language = text; }
    void setInstruments(const QString& text) { m_instruments = text; }
    void setAbout(const QString& text) { m_about = text; }
    void setBand(const QString& text) { m_band = text; }
    void setSkills(const QString& text) { m_skills = text; }
    void setGenre(const QString& text) { m_genre = text; }

    int buddyType() const { return m_buddyType; }
    void setBuddyType(int type) { m_buddyType = type; }
    int onlineType() const { return m_onlineType; }
    void setOnlineType(int type) { m_onlineType = type; }

private:
    QString m_name;
    QString m_city;
    QString m_location;
    QString m_language;
    QString m_instruments;
    QString m_about;
    QString m_band;
    QString m_skills;
    QString m_genre;
    int m_buddyType = 0;
    int m_onlineType = 0;
};

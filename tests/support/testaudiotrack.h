#pragma once

#include "audio/files/zuaudiofile.h"
#include "audio/izuaudiotrack.h"
#include "audio/izuplaypiece.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orvanta::test {

// A piece of an audio file the test names, its header read up front.
class FakePlayPiece : public IZuPlayPiece
{
public:
    FakePlayPiece(const QString& path, double time, double duration, double offset, double fadeIn, double fadeOut)
        : m_file(ZuAudioFile::create(path, nullptr))
        , m_time(time)
        , m_duration(duration)
        , m_offset(offset)
        , m_fadeIn(fadeIn)
        , m_fadeOut(fadeOut)
    {
        if (m_file && m_file->load())
            m_file->close();
    }
    ~FakePlayPiece() override
    {
        if (m_file)
            m_file->release();
    }
    FakePlayPiece(const FakePlayPiece&) = delete;
    FakePlayPiece& operator=(const FakePlayPiece&) = delete;

    ZuMediaFile* mediaFileObject() override { return m_file; }
    double time() const override { return m_time; }
    double duration() const override { return m_duration; }
    double endTime() const override { return m_time + m_duration; }
    double offset() const override { return m_offset; }
    double fadeIn() const override { return m_fadeIn; }
    double fadeOut() const override { return m_fadeOut; }
    void releasePiece() override { held.fetch_sub(1); }

    // Taken and not yet given back.
    std::atomic<int> held{0};

private:
    ZuAudioFile* m_file = nullptr;
    double m_time;
    double m_duration;
    double m_offset;
    double m_fadeIn;
    double m_fadeOut;
};

// An audio track without a model: a name and pieces in time order, the
// length of the last, and a record of what the strip told it. Its owner
// object can be dropped to stand for a track that is gone.
class FakeAudioTrack : public IZuAudioTrack
{
public:
    struct Take
    {
        QString path;
        double start;
        double duration;
    };

    // Appends a piece after the others.
    void addPiece(const QString& path, double time, double duration, double offset = 0.0, double fadeIn = 0.0,
                  double fadeOut = 0.0)
    {
        m_pieces.push_back(std::make_unique<FakePlayPiece>(path, time, duration, offset, fadeIn, fadeOut));
    }
    // Tells the watchers, as a rebuilt play list does.
    void rebuild()
    {
        for (const auto& watcher : m_watchers) {
            if (watcher.first)
                watcher.second();
        }
    }
    void dropOwner() { m_owner.reset(); }
    // Pieces taken and not given back, over all pieces.
    int heldPieces() const
    {
        int held = 0;
        for (const auto& piece : m_pieces)
            held += piece->held.load();
        return held;
    }

    // IZuPlayList
    QObject* playListObject() override { return m_owner.get(); }
    QString playListName() const override { return name; }
    double playListLength() const override { return m_pieces.empty() ? 0.0 : m_pieces.back()->endTime(); }
    QList<ZuMediaFile*> playListFiles() override
    {
        QList<ZuMediaFile*> files;
        for (const auto& piece : m_pieces)
            files.append(piece->mediaFileObject());
        return files;
    }
    void watchPlayList(QObject* receiver, const std::function<void()>& changed) override
    {
        m_watchers.emplace_back(receiver, changed);
    }
    // The first piece that ends after seconds, else null.
    IZuPlayPiece* takePlayPiece(double seconds) override
    {
        for (const auto& piece : m_pieces) {
            if (piece->endTime() > seconds) {
                piece->held.fetch_add(1);
                taken.fetch_add(1);
                return piece.get();
            }
        }
        return nullptr;
    }

    // IZuAudioTrack
    QColor trackColor() const override { return color; }
    void setTrackColor(const QColor& value) override { color = value; }
    bool canEditTrack() const override { return editable; }
    void renameTrack(const QString& value) override { renames << value; }
    void selectTrack(bool value) override { selected = value; }
    void livePeaksChanged() override { ++peakNotices; }
    void addRecordedTake(const QString& path, double startSeconds, double durationSeconds) override
    {
        takes.push_back({path, startSeconds, durationSeconds});
    }

    QString name = QStringLiteral("Fake");
    QColor color = Qt::blue;
    bool editable = true;
    bool selected = false;
    QStringList renames;
    int peakNotices = 0;
    std::vector<Take> takes;
    std::atomic<int> taken{0};

private:
    std::unique_ptr<QObject> m_owner = std::make_unique<QObject>();
    std::vector<std::unique_ptr<FakePlayPiece>> m_pieces;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_watchers;
};

} // namespace orvanta::test

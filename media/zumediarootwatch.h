#pragma once

#include <QObject>
#include <QPointer>

class ZuMediaProject;
class ZuMediaTrack;

// Tells whoever keeps a project's root track that the project holds another
// one: restoring an undo point builds a new tree and drops the old root with
// everything below it. At every projectChanged of the project the watch
// compares the project's root with the one it saw last. GUI thread.
class ZuMediaRootWatch : public QObject
{
    Q_OBJECT

public:
    // Follows the project from its current root on; a null project is never
    // followed.
    explicit ZuMediaRootWatch(ZuMediaProject* project, QObject* parent = nullptr);
    // Follows the project of the track when the track is that project's
    // root; a track below the root, or outside a project, is not followed.
    explicit ZuMediaRootWatch(ZuMediaTrack* root, QObject* parent = nullptr);

    // The project followed; null once it is gone or when none is followed.
    ZuMediaProject* project() const;
    // The root seen last; null once it is gone.
    ZuMediaTrack* root() const;
    // The project of a track: the top node above it, when that is a project.
    static ZuMediaProject* projectOf(ZuMediaTrack* track);

    // Compares the project's root with the one seen last; on a change takes
    // the new one and emits rootChanged. Whoever rebuilds on projectChanged
    // calls it first, so the rebuild sees the new root whichever slot Qt
    // runs first.
    bool check();

signals:
    // The project's root track was replaced (null when it has none now).
    void rootChanged(ZuMediaTrack* root);

private:
    void follow(ZuMediaProject* project);

    QPointer<ZuMediaProject> m_project;
    QPointer<ZuMediaTrack> m_root;
};

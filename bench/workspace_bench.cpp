// The editor canvas at real sizes, each figure a user action followed by a
// render of the canvas's viewport (the frame it shows):
//  - showing a project of 32 MIDI tracks with 1,000 / 2,000 / 4,000 / 8,000
//    clips of four notes (the project view built, its first frame), with
//    the growth per doubling; beside it, in the same round, loading the same
//    project from its file (the clips play one small MIDI file) and
//    realising it, which the show then takes;
//  - one x zoom step at 2,000 MIDI clips;
//  - ruler changes that are no zoom (a marker 1 step, a tempo step,
//    AutoScroll toggled, the horizontal bar pressed and let go) and deleting
//    one clip or removing one track, on 400 clips of which 100 MIDI with 64
//    notes;
//  - scrolling a project of 64 MIDI tracks with 100 clips each: each frame
//    steps the horizontal scroll bar and renders the viewport; beside it, in
//    the same run, QPainter fills and outlines the same 6,400 clip
//    rectangles into an image of the viewport's size, scrolled alike.
#include "app/zustartuphooks.h"
#include "audio/files/zumediafile.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "framework/zunodedocument.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"
#include "midi/zumidievent.h"
#include "midi/zumidifilewriter.h"
#include "views/zumediaprojectview.h"
#include "views/zumediatrackview.h"
#include "views/zumediaworkspace.h"
#include "views/zutimelineview.h"

#include "benchrounds.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

namespace {

constexpr int kTracks = 64;
constexpr int kClipsPerTrack = 100;
constexpr int kFrames = 40;
constexpr int kScrollStep = 37;
constexpr double kClipSpacing = 2.0;
constexpr double kClipLength = 1.5;
constexpr double kTargetRatio = 4.0;
constexpr double kTargetFrameMs = 16.0;
constexpr int kViewWidth = 968;
constexpr int kViewHeight = 616;
constexpr int kShowTracks = 32;
constexpr int kShowClips[] = {1000, 2000, 4000, 8000};
constexpr int kShowNotes = 4;
constexpr int kZoomClips = 2000;
constexpr int kChangeAudioClips = 300;
constexpr int kChangeMidiClips = 100;
constexpr int kChangeNotes = 64;
constexpr double kTargetShow2000Ms = 300.0;
constexpr double kTargetShow8000Ms = 1000.0;
constexpr double kTargetGrowth = 2.3;
constexpr double kTargetShowOverLoad = 2.0;
constexpr int kMidiNoteOn = 0x90;
constexpr int kMidiNoteOff = 0x80;
constexpr int kFirstNote = 40;
constexpr int kNoteRange = 48;
constexpr int kVelocity = 100;
// A note lasts this part of its share of the clip.
constexpr double kNoteFill = 0.8;
constexpr double kTargetZoomMs = 100.0;
constexpr double kTargetChangeMs = 20.0;
constexpr double kTargetDeleteMs = 50.0;

struct Scene
{
    ZuMediaProject* project = nullptr;
    ZuMediaProjectView* view = nullptr;
    QList<QRect> rects;
};

// What the event loop does next: the posted events, then the deletions.
void settle()
{
    QApplication::sendPostedEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The note-on and note-off of note n of `notes` spread over a clip.
std::vector<ZuMidiEvent> noteEvents(int n, int notes)
{
    const double start = kClipLength * n / notes;
    const double end = start + kClipLength / notes * kNoteFill;
    const int number = kFirstNote + n % kNoteRange;
    return {ZuMidiEvent(kMidiNoteOn, number, kVelocity, start, 0), ZuMidiEvent(kMidiNoteOff, number, 0, end, 0)};
}

// tracks x clipsPerTrack clips; the first midiPerTrack of each track are
// MIDI clips of `notes` notes, the others audio clips without a file.
ZuMediaProject* buildProject(int tracks, int clipsPerTrack, int midiPerTrack, int notes)
{
    auto* project = new ZuMediaProject;
    ZuMediaTrack* root = project->rootNode();
    for (int t = 0; t < tracks; ++t) {
        ZuMediaTrack* track = root->createSubTrack(ZuMediaTrack::kMidi, nullptr, quint64(t + 1));
        for (int c = 0; c < clipsPerTrack; ++c) {
            const bool midi = c < midiPerTrack;
            ZuMediaClip* clip = track->createClip(midi ? ZuMediaFile::kMidi : ZuMediaFile::kAudio);
            clip->setTimes(c * kClipSpacing, kClipLength, 0.0);
            for (int n = 0; midi && n < notes; ++n) {
                for (const ZuMidiEvent& event : noteEvents(n, notes))
                    clip->addMidiEvent(event);
            }
        }
        track->updateLength();
    }
    return project;
}

ZuMediaProjectView* showProject(ZuMediaProject* project)
{
    auto* view = new ZuMediaProjectView(project, nullptr, nullptr);
    view->setFixedSize(kViewWidth, kViewHeight);
    settle();
    return view;
}

void dropProject(ZuMediaProject* project, ZuMediaProjectView* view)
{
    delete view;
    settle();
    project->removeChildren();
    project->release();
}

// The frame a user sees next.
void renderFrame(ZuMediaProjectView* view, QImage& image)
{
    view->workspaceArea()->viewport()->render(&image);
}

Scene buildScene()
{
    Scene scene;
    scene.project = buildProject(kTracks, kClipsPerTrack, kClipsPerTrack, 4);
    scene.view = showProject(scene.project);
    // The clip rectangles in canvas coordinates, as the lanes place them.
    ZuMediaWorkspace* workspace = scene.view->workspace();
    for (ZuMediaTrackView* lane : workspace->lanes()) {
        for (ZuMediaClip* clip : lane->track()->clips())
            scene.rects.append(workspace->clipRect(clip).translated(0, lane->y()));
    }
    return scene;
}

QScrollBar* horizontalBar(const Scene& scene)
{
    return scene.view->workspaceArea()->horizontalScrollBar();
}

int nextValue(QScrollBar* bar, int value)
{
    const int next = value + kScrollStep;
    return next > bar->maximum() ? 0 : next;
}

// Frames of the canvas: step the bar, render the viewport.
double canvasFrames(const Scene& scene, QImage& image)
{
    QScrollBar* bar = horizontalBar(scene);
    QWidget* viewport = scene.view->workspaceArea()->viewport();
    int value = bar->value();
    return secondsOf([&] {
        for (int f = 0; f < kFrames; ++f) {
            value = nextValue(bar, value);
            bar->setValue(value);
            viewport->render(&image);
        }
    }) * 1000.0 / kFrames;
}

// The same rectangles filled and outlined, scrolled alike.
double painterFrames(const Scene& scene, QImage& image)
{
    QScrollBar* bar = horizontalBar(scene);
    int value = bar->value();
    return secondsOf([&] {
        for (int f = 0; f < kFrames; ++f) {
            value = nextValue(bar, value);
            QPainter p(&image);
            p.fillRect(image.rect(), Qt::white);
            p.translate(-value, 0);
            p.setPen(Qt::red);
            for (const QRect& r : scene.rects) {
                p.fillRect(r, QColor(40, 40, 40));
                p.drawRect(r);
            }
        }
    }) * 1000.0 / kFrames;
}

RoundFigures g_canvas;
RoundFigures g_painter;
RoundFigures g_zoom;
int g_clipViews = 0;

void BM_WorkspaceScroll(benchmark::State& state)
{
    Scene scene = buildScene();
    const QSize size = scene.view->workspaceArea()->viewport()->size();
    QImage canvasImage(size, QImage::Format_ARGB32_Premultiplied);
    QImage painterImage(size, QImage::Format_ARGB32_Premultiplied);
    for (ZuMediaTrackView* lane : scene.view->workspace()->lanes())
        g_clipViews += lane->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
    // Warm both sides once.
    canvasFrames(scene, canvasImage);
    painterFrames(scene, painterImage);
    for (auto _ : state) {
        pairedRounds([&] { return canvasFrames(scene, canvasImage); },
                     [&] { return painterFrames(scene, painterImage); }, g_canvas, g_painter);
        // Zoom steps in and back out.
        ZuTimelineView* ruler = scene.view->timeline();
        const double zoom = ruler->xZoomValue()->value();
        for (int r = 0; r < kBenchRounds; ++r) {
            g_zoom.values.push_back(secondsOf([&] {
                                        ruler->xZoomValue()->setValue(zoom * 1.25);
                                        settle();
                                    }) * 1000.0);
            ruler->xZoomValue()->setValue(zoom);
            settle();
        }
    }
    state.counters["frame_ms"] = g_canvas.median();
    state.counters["painter_ms"] = g_painter.median();
    dropProject(scene.project, scene.view);
}

RoundFigures g_show[std::size(kShowClips)];
RoundFigures g_load[std::size(kShowClips)];
RoundFigures g_zoomStep;
struct Change
{
    const char* label;
    std::function<void()> step;
    RoundFigures figures;
};
std::vector<Change> g_changes;
RoundFigures g_deleteClip;
RoundFigures g_removeTrack;

// 8000 as "8,000".
QByteArray thousands(int n)
{
    return n < 1000 ? QByteArray::number(n)
                    : thousands(n / 1000) + ',' + QByteArray::number(n % 1000).rightJustified(3, '0');
}

QImage viewportImage()
{
    return QImage(QSize(kViewWidth, kViewHeight), QImage::Format_ARGB32_Premultiplied);
}

// The notes every shown clip plays, as a MIDI file of the clip's length.
bool writeRiff(const QString& path, int notes)
{
    ZuMidiFileWriter writer(path);
    for (int n = 0; n < notes; ++n) {
        for (const ZuMidiEvent& event : noteEvents(n, notes))
            writer.addEvent(event);
    }
    writer.setEndTime(kClipLength);
    return writer.write();
}

// The shown project's file: tracks x clipsPerTrack MIDI clips that play the
// riff, in the folder; false when it cannot be written.
bool writeShowProject(const QString& path, const QString& folder, const QString& riff, int tracks,
                      int clipsPerTrack)
{
    auto* project = new ZuMediaProject;
    project->setProjectFolder(folder);
    ZuMediaTrack* root = project->rootNode();
    for (int t = 0; t < tracks; ++t) {
        ZuMediaTrack* track = root->createSubTrack(ZuMediaTrack::kMidi, nullptr, quint64(t + 1));
        for (int c = 0; c < clipsPerTrack; ++c) {
            ZuMediaClip* clip = track->createClip(ZuMediaFile::kMidi);
            clip->setMediaFile(riff);
            clip->setTimes(c * kClipSpacing, kClipLength, 0.0);
        }
        track->updateLength();
    }
    const QByteArray text = nodeDocumentText(project, QString());
    project->removeChildren();
    project->release();
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Whether every clip of the project took the riff's notes.
bool playsRiff(ZuMediaProject* project, int clips, int notes)
{
    const QList<ZuMediaClip*> all = project->rootNode()->allClips();
    if (all.size() != clips)
        return false;
    for (ZuMediaClip* clip : all) {
        if (clip->midiEvents().size() != 2 * notes)
            return false;
    }
    return true;
}

// Per round and size: the project read from its file and realised, then
// shown (the project view built, its first frame), each timed; the files
// are written outside the time. A round takes every size in turn, so each
// growth compares shows made one after the other.
void BM_WorkspaceShow(benchmark::State& state)
{
    QImage image = viewportImage();
    QTemporaryDir dir;
    const QString riff = dir.filePath(QStringLiteral("riff.mid"));
    if (!dir.isValid() || !writeRiff(riff, kShowNotes)) {
        state.SkipWithError("the riff was not written");
        return;
    }
    QStringList paths;
    for (int clips : kShowClips) {
        paths << dir.filePath(QStringLiteral("show%1.mediaprj").arg(clips));
        if (!writeShowProject(paths.last(), dir.path(), riff, kShowTracks, clips / kShowTracks)) {
            state.SkipWithError("the project was not written");
            return;
        }
    }
    for (auto _ : state) {
        for (int r = 0; r < kBenchRounds; ++r) {
            for (size_t i = 0; i < std::size(kShowClips); ++i) {
                ZuMediaProject* project = nullptr;
                g_load[i].values.push_back(secondsOf([&] {
                                               project = ZuMediaProject::loadFromFile(paths[int(i)], nullptr);
                                               if (project)
                                                   project->realize(true);
                                               settle();
                                           }) * 1000.0);
                if (!project || !playsRiff(project, kShowTracks * (kShowClips[i] / kShowTracks), kShowNotes)) {
                    if (project)
                        dropProject(project, nullptr);
                    state.SkipWithError("the project did not read back with its notes");
                    return;
                }
                ZuMediaProjectView* view = nullptr;
                g_show[i].values.push_back(secondsOf([&] {
                                               view = showProject(project);
                                               renderFrame(view, image);
                                           }) * 1000.0);
                dropProject(project, view);
            }
        }
    }
}

void BM_WorkspaceZoom(benchmark::State& state)
{
    QImage image = viewportImage();
    ZuMediaProject* project = buildProject(kShowTracks, kZoomClips / kShowTracks, kZoomClips / kShowTracks, 4);
    ZuMediaProjectView* view = showProject(project);
    ZuTimelineView* ruler = view->timeline();
    const double zoom = ruler->xZoomValue()->value();
    for (auto _ : state) {
        for (int r = 0; r < kBenchRounds; ++r) {
            // In and back out, each a step a user takes.
            for (double z : {zoom * 1.25, zoom}) {
                g_zoomStep.values.push_back(secondsOf([&] {
                                                ruler->xZoomValue()->setValue(z);
                                                settle();
                                                renderFrame(view, image);
                                            }) * 1000.0);
            }
        }
    }
    dropProject(project, view);
}

// Ruler changes that are no zoom, then deletes, on 400 clips.
void BM_WorkspaceChange(benchmark::State& state)
{
    QImage image = viewportImage();
    const int perTrack = (kChangeAudioClips + kChangeMidiClips) / 4;
    ZuMediaProject* project = buildProject(4, perTrack, kChangeMidiClips / 4, kChangeNotes);
    ZuMediaProjectView* view = showProject(project);
    ZuTransport* transport = ZuTransport::instance();
    QGuiValue* marker = transport->valueById(ZuTransport::Marker1Id);
    QGuiValue* tempo = transport->valueById(ZuTransport::TempoId);
    QGuiValue* autoScroll = transport->valueById(ZuTransport::AutoScrollId);
    QScrollBar* bar = horizontalBar({project, view, {}});
    int markerStep = 0;
    int tempoStep = 0;
    g_changes = {
        {"marker 1 drag step", [&] { marker->setValue(1.0 + 0.1 * (++markerStep % 20)); }, {}},
        {"tempo step", [&] { tempo->setValue(120.0 + (++tempoStep % 2)); }, {}},
        {"AutoScroll toggled", [&] { autoScroll->setValue(autoScroll->value() > 0 ? 0.0 : 1.0); }, {}},
        {"horizontal bar pressed, let go", [&] {
             bar->setSliderDown(true);
             bar->setSliderDown(false);
         }, {}},
    };
    for (auto _ : state) {
        for (Change& change : g_changes) {
            for (int r = 0; r < kBenchRounds; ++r) {
                change.figures.values.push_back(secondsOf([&] {
                                                    change.step();
                                                    settle();
                                                    renderFrame(view, image);
                                                }) * 1000.0);
            }
        }
        ZuMediaTrack* root = project->rootNode();
        for (int r = 0; r < kBenchRounds; ++r) {
            ZuMediaTrack* track = root->subTracks(ZuMediaTrack::kAllTypes).value(r % 4);
            ZuMediaClip* clip = track->clips().value(perTrack / 2);
            clip->setSelected(true);
            g_deleteClip.values.push_back(secondsOf([&] {
                                              // As the Delete key does it.
                                              root->removeClips(true);
                                              project->addUndoPoint(QStringLiteral("Remove selected clips"));
                                              settle();
                                              renderFrame(view, image);
                                          }) * 1000.0);
        }
        for (int r = 0; r < kBenchRounds && r < 3; ++r) {
            ZuMediaTrack* track = root->subTracks(ZuMediaTrack::kAllTypes).value(0);
            g_removeTrack.values.push_back(secondsOf([&] {
                                               root->removeSubTrack(track);
                                               project->addUndoPoint(QStringLiteral("Remove track"));
                                               settle();
                                               renderFrame(view, image);
                                           }) * 1000.0);
        }
    }
    dropProject(project, view);
}

} // namespace

BENCHMARK(BM_WorkspaceShow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WorkspaceZoom)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WorkspaceChange)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WorkspaceScroll)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ZuApplication app;
    auto* transport = new ZuTransport;
    installStartupHooks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_show[0].values.empty()) {
        std::printf("\nshowing %d MIDI tracks (clips of four notes): the project view built and its first frame "
                    "(min / median / max over %d rounds):\n",
                    kShowTracks, kBenchRounds);
        for (size_t i = 0; i < std::size(kShowClips); ++i) {
            const QByteArray label = QByteArray::number(kShowClips[i]) + " clips (ms)";
            if (kShowClips[i] == 2000)
                printTarget(label.constData(), g_show[i], kTargetShow2000Ms, false);
            else if (kShowClips[i] == 8000)
                printTarget(label.constData(), g_show[i], kTargetShow8000Ms, false);
            else
                printFigures(label.constData(), g_show[i], "ms");
        }
        for (size_t i = 1; i < std::size(kShowClips); ++i) {
            const QByteArray label = "growth " + QByteArray::number(kShowClips[i - 1]) + " -> "
                                     + QByteArray::number(kShowClips[i]);
            printTarget(label.constData(), ratios(g_show[i], g_show[i - 1]), kTargetGrowth, false);
        }
        const size_t last = std::size(kShowClips) - 1;
        const QByteArray loadLabel = "load and realize, " + thousands(kShowClips[last]) + " clips";
        printFigures(loadLabel.constData(), g_load[last], "ms");
        printTarget("show / load and realize", ratios(g_show[last], g_load[last]), kTargetShowOverLoad, false);
    }
    if (!g_zoomStep.values.empty()) {
        std::printf("\none x zoom step and its frame, %d MIDI clips:\n", kZoomClips);
        printTarget("zoom step (ms)", g_zoomStep, kTargetZoomMs, false);
    }
    if (!g_changes.empty()) {
        std::printf("\n%d clips (%d MIDI of %d notes), a change and its frame (ms):\n",
                    kChangeAudioClips + kChangeMidiClips, kChangeMidiClips, kChangeNotes);
        for (const Change& change : g_changes)
            printTarget(change.label, change.figures, kTargetChangeMs, false);
        printTarget("delete one clip", g_deleteClip, kTargetDeleteMs, false);
        printTarget("remove one track", g_removeTrack, kTargetDeleteMs, false);
    }
    if (!g_canvas.values.empty()) {
        std::printf("\nworkspace, %d tracks x %d clips (%d clip views), one scroll step and a render of the "
                    "viewport a frame (min / median / max over %d rounds):\n",
                    kTracks, kClipsPerTrack, g_clipViews, kBenchRounds);
        printFigures("canvas frame", g_canvas, "ms");
        printFigures("QPainter, the same rectangles", g_painter, "ms");
        printTarget("canvas / QPainter", ratios(g_canvas, g_painter), kTargetRatio, false);
        printTarget("canvas frame (ms)", g_canvas, kTargetFrameMs, false);
        printFigures("zoom step, 6,400 clips", g_zoom, "ms");
    }
    transport->release();
    return 0;
}

// The editor canvas scrolling: a project of 64 MIDI tracks with 100 clips
// each (note images ready) in the project view; each frame steps the
// horizontal scroll bar and renders the canvas's viewport. Beside it, in
// the same run, QPainter fills and outlines the same 6,400 clip rectangles
// into an image of the viewport's size, scrolled alike. A zoom step (which
// rebuilds every lane and clip view) is measured apart.
#include "app/zustartuphooks.h"
#include "audio/files/zumediafile.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"
#include "midi/zumidievent.h"
#include "views/zumediaprojectview.h"
#include "views/zumediatrackview.h"
#include "views/zumediaworkspace.h"
#include "views/zutimelineview.h"

#include "benchrounds.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>

namespace {

constexpr int kTracks = 64;
constexpr int kClipsPerTrack = 100;
constexpr int kFrames = 40;
constexpr int kScrollStep = 37;
constexpr double kClipSpacing = 2.0;
constexpr double kClipLength = 1.5;
constexpr double kTargetRatio = 10.0;
constexpr double kTargetFrameMs = 16.0;
constexpr int kViewWidth = 968;
constexpr int kViewHeight = 616;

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

Scene buildScene()
{
    Scene scene;
    scene.project = new ZuMediaProject;
    ZuMediaTrack* root = scene.project->rootNode();
    for (int t = 0; t < kTracks; ++t) {
        ZuMediaTrack* track = root->createSubTrack(ZuMediaTrack::kMidi, nullptr, quint64(t + 1));
        for (int c = 0; c < kClipsPerTrack; ++c) {
            ZuMediaClip* clip = track->createClip(ZuMediaFile::kMidi);
            clip->setTimes(c * kClipSpacing, kClipLength, 0.0);
            for (int n = 0; n < 4; ++n) {
                clip->addMidiEvent(ZuMidiEvent(0x90, 60 + n, 100, n * 0.3, 0));
                clip->addMidiEvent(ZuMidiEvent(0x80, 60 + n, 0, n * 0.3 + 0.25, 0));
            }
        }
        track->updateLength();
    }
    scene.view = new ZuMediaProjectView(scene.project, nullptr, nullptr);
    scene.view->setFixedSize(kViewWidth, kViewHeight);
    settle();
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
        // Zoom steps in and back out; each rebuilds every lane and clip view.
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
    delete scene.view;
    scene.project->removeChildren();
    scene.project->release();
}

} // namespace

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
    if (!g_canvas.values.empty()) {
        std::printf("\nworkspace, %d tracks x %d clips (%d clip views), one scroll step and a render of the "
                    "viewport a frame (min / median / max over %d rounds):\n",
                    kTracks, kClipsPerTrack, g_clipViews, kBenchRounds);
        printFigures("canvas frame", g_canvas, "ms");
        printFigures("QPainter, the same rectangles", g_painter, "ms");
        printTarget("canvas / QPainter", ratios(g_canvas, g_painter), kTargetRatio, false);
        printTarget("canvas frame (ms)", g_canvas, kTargetFrameMs, false);
        printFigures("zoom step (rebuild)", g_zoom, "ms");
    }
    transport->release();
    return 0;
}

// Building and deleting 64 "audiochannel" panels on an audio track channel,
// as the track list does when it rebuilds every header, beside parsing the
// bundled skin 64 times with the DOM alone, in the same run. Both sides
// start from the skin text in memory (the panels read it through the skin
// cache, filled before the clock starts); the panels' side also parses it
// once per panel, then creates, binds and deletes the widgets.
#include "audio/zuaudiotrackchannel.h"
#include "controls/zuguipanel.h"
#include "framework/imagepath.h"
#include "framework/zuresourcebundle.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int kPanels = 64;
constexpr double kTargetRatio = 3.0;
const QString kPanelName = QStringLiteral("audiochannel");

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// 64 headers built from the skin on the channel, shown, then deleted.
double panelSide(const QString& skinFile, IGuiPanelItemHandler* channel, bool* built)
{
    const auto start = Clock::now();
    QWidget list;
    for (int i = 0; i < kPanels; ++i) {
        auto* panel = new ZuGuiPanel(channel, &list);
        *built = panel->loadSkinPanel(skinFile, kPanelName, true) && *built;
    }
    const auto panels = list.findChildren<ZuGuiPanel*>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(panels);
    return secondsSince(start);
}

// The same skin text parsed 64 times.
double domSide(const QByteArray& skin, bool* parsed)
{
    const auto start = Clock::now();
    for (int i = 0; i < kPanels; ++i) {
        QDomDocument document(QStringLiteral("panel"));
        *parsed = document.setContent(skin, false) && *parsed;
    }
    return secondsSince(start);
}

double g_ratio = 0;

void BM_AudioChannelPanels(benchmark::State& state)
{
    registerResourceBundle();
    const QString skinFile = imagePath(QStringLiteral("loxskin1.xml"));
    QFile file(skinFile);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the bundled skin cannot be read");
        return;
    }
    const QByteArray skin = file.readAll();

    auto* project = new ZuMediaProject;
    auto* root = new ZuMediaTrack(ZuMediaTrack::kFolder);
    project->addChild(root);
    auto* track = new ZuMediaTrack(ZuMediaTrack::kAudio);
    track->setName(QStringLiteral("Lead Vocal"));
    root->addChild(track);
    root->realize();
    ZuAudioTrackChannel* channel = track->audioTrackChannel();

    // Fills the skin cache, the item types and the image cache first.
    bool warm = true;
    panelSide(skinFile, channel, &warm);

    double panelSeconds = 0;
    double domSeconds = 0;
    bool alternate = false;
    for (auto _ : state) {
        bool built = true;
        bool parsed = true;
        // Alternating which side goes first keeps heap and cache state even.
        if (alternate) {
            domSeconds += domSide(skin, &parsed);
            panelSeconds += panelSide(skinFile, channel, &built);
        } else {
            panelSeconds += panelSide(skinFile, channel, &built);
            domSeconds += domSide(skin, &parsed);
        }
        alternate = !alternate;
        if (!built || !parsed || !channel) {
            state.SkipWithError("a panel did not build or the skin did not parse");
            break;
        }
    }
    const double iterations = double(state.iterations());
    g_ratio = domSeconds > 0 ? panelSeconds / domSeconds : 0;
    state.counters["panels"] = kPanels;
    state.counters["skin_bytes"] = skin.size();
    state.counters["panels_ms"] = panelSeconds * 1000 / iterations;
    state.counters["parse_ms"] = domSeconds * 1000 / iterations;
    state.counters["ratio_to_parse"] = g_ratio;
    state.counters["target_ratio"] = kTargetRatio;

    project->removeChildren();
    project->release();
    ZuGuiPanel::releaseSkinCache();
}

} // namespace

BENCHMARK(BM_AudioChannelPanels)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_ratio > 0) {
        std::printf("\nskin panels, 64 \"audiochannel\" panels built + deleted / the skin parsed 64 times: "
                    "%.2fx (target <= %.1fx: %s)\n",
                    g_ratio, kTargetRatio, g_ratio <= kTargetRatio ? "met" : "not met");
    }
    return 0;
}

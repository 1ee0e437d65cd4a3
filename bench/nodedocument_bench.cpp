// Reading and writing a node document of 100,000 nodes with ten attributes
// of their own each, beside a bare DOM parse and print of the same text in
// the same run. Both sides do the whole job and free what they made inside
// the clock: nodes read from the text, written back, freed; the DOM parsed
// from the text, printed, freed.
#include "framework/zunode.h"
#include "framework/zunodedocument.h"

#include <benchmark/benchmark.h>
#include <QDomDocument>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kTracks = 271;
constexpr int kClipsPerTrack = 368; // with the tracks and the root: 100,000 nodes
constexpr int kOwnAttributes = 10;
constexpr double kTargetRatio = 1.0;

class BenchNode : public ZuNode
{
public:
    explicit BenchNode(const QString& className) : ZuNode(className) {}

    bool writeProperties(QDomElement&, QDomElement& properties) override
    {
        for (int i = 0; i < kOwnAttributes; ++i)
            writeDoubleAttribute(properties, attributeName(i), m_values[i], kExactDecimals);
        return true;
    }
    bool readProperties(const QDomElement&, const QDomElement& properties) override
    {
        for (int i = 0; i < kOwnAttributes; ++i)
            m_values[i] = readDoubleAttribute(properties, attributeName(i), 0.0);
        return true;
    }
    void fill(int seed)
    {
        for (int i = 0; i < kOwnAttributes; ++i)
            m_values[i] = seed * 0.001 + i / 3.0;
    }

private:
    static const QString& attributeName(int i)
    {
        static const QString names[kOwnAttributes] = {"a0", "a1", "a2", "a3", "a4",
                                                      "a5", "a6", "a7", "a8", "a9"};
        return names[i];
    }
    double m_values[kOwnAttributes] = {};
};

ZuNode* createBenchNode(const QString& className)
{
    return new BenchNode(className);
}

ZuNode* buildTree()
{
    registerNodeClass(QStringLiteral("BenchNode"), createBenchNode);
    auto* root = new BenchNode(QStringLiteral("BenchNode"));
    int seed = 0;
    for (int t = 0; t < kTracks; ++t) {
        auto* track = new BenchNode(QStringLiteral("BenchNode"));
        track->fill(++seed);
        root->addChild(track);
        for (int c = 0; c < kClipsPerTrack; ++c) {
            auto* clip = new BenchNode(QStringLiteral("BenchNode"));
            clip->fill(++seed);
            clip->setName(QStringLiteral("clip %1").arg(c));
            track->addChild(clip);
        }
    }
    return root;
}

void destroyTree(ZuNode* node)
{
    node->removeChildren();
    node->release();
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Load, save and free with the node reader and writer; the written text
// must be the text read.
double nodeSide(const QByteArray& text, bool* sameBytes)
{
    const auto start = Clock::now();
    ZuNode* read = loadProjectFile(text, QStringLiteral("ZuDocument"), false);
    QByteArray written;
    if (read) {
        written = nodeDocumentText(read, QString());
        destroyTree(read);
    }
    *sameBytes = written == text;
    written = QByteArray();
    return secondsSince(start);
}

// Parse, print and free with the DOM alone.
double domSide(const QByteArray& text, bool* parsed)
{
    const auto start = Clock::now();
    {
        QDomDocument document;
        *parsed = document.setContent(text);
        QByteArray printed = document.toByteArray(kNodeDocumentIndent);
        benchmark::DoNotOptimize(printed.data());
    }
    return secondsSince(start);
}

double g_ratio = 0;

void BM_NodeDocumentLoadSave(benchmark::State& state)
{
    ZuNode* tree = buildTree();
    const QByteArray text = nodeDocumentText(tree, QString());
    const int nodes = tree->descendantCount() + 1;
    destroyTree(tree);
    double nodeSeconds = 0;
    double domSeconds = 0;
    bool alternate = false;
    for (auto _ : state) {
        bool sameBytes = false;
        bool parsed = false;
        // Alternating which side goes first keeps heap and cache state even.
        if (alternate) {
            domSeconds += domSide(text, &parsed);
            nodeSeconds += nodeSide(text, &sameBytes);
        } else {
            nodeSeconds += nodeSide(text, &sameBytes);
            domSeconds += domSide(text, &parsed);
        }
        alternate = !alternate;
        if (!sameBytes || !parsed) {
            state.SkipWithError("the document did not read back as itself");
            break;
        }
    }
    const double iterations = double(state.iterations());
    g_ratio = domSeconds > 0 ? nodeSeconds / domSeconds : 0;
    state.counters["nodes"] = nodes;
    state.counters["bytes"] = text.size();
    state.counters["node_ms"] = nodeSeconds * 1000 / iterations;
    state.counters["dom_ms"] = domSeconds * 1000 / iterations;
    state.counters["ratio_to_dom"] = g_ratio;
    state.counters["target_ratio"] = kTargetRatio;
}

} // namespace

BENCHMARK(BM_NodeDocumentLoadSave)->Unit(benchmark::kMillisecond)->Iterations(6);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_ratio > 0) {
        std::printf("\nnode documents, load + save + free of 100k nodes / DOM parse + print + free: "
                    "%.2fx (target <= %.1fx: %s)\n",
                    g_ratio, kTargetRatio, g_ratio <= kTargetRatio ? "met" : "not met");
    }
    return 0;
}

// Writing and reading a node document of 100,000 nodes with ten attributes
// each, beside a bare DOM parse and print of the same text in the same run.
#include "framework/zunode.h"
#include "framework/zunodedocument.h"

#include <benchmark/benchmark.h>
#include <QDomDocument>
#include <chrono>

namespace {

constexpr int kTracks = 271;
constexpr int kClipsPerTrack = 368; // with the tracks and the root: 100,000 nodes
constexpr int kOwnAttributes = 10;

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

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_NodeDocumentWriteRead(benchmark::State& state)
{
    ZuNode* tree = buildTree();
    const QByteArray text = tree->createDocument(QString()).toByteArray(kNodeDocumentIndent);
    double nodeSeconds = 0;
    double domSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const QByteArray written = tree->createDocument(QString()).toByteArray(kNodeDocumentIndent);
        ZuNode* read = loadProjectFile(written, QStringLiteral("ZuDocument"), false);
        nodeSeconds += secondsSince(start);
        if (!read || read->descendantCount() != tree->descendantCount())
            state.SkipWithError("the document did not read back");
        else
            destroyTree(read);

        // Reference: the DOM alone parsing and printing the same text.
        start = std::chrono::steady_clock::now();
        QDomDocument document;
        document.setContent(text);
        benchmark::DoNotOptimize(document.toByteArray(kNodeDocumentIndent));
        domSeconds += secondsSince(start);
    }
    const double iterations = double(state.iterations());
    state.counters["nodes"] = tree->descendantCount() + 1;
    state.counters["bytes"] = text.size();
    state.counters["node_ms"] = nodeSeconds * 1000 / iterations;
    state.counters["dom_ms"] = domSeconds * 1000 / iterations;
    state.counters["ratio_to_dom"] = domSeconds > 0 ? nodeSeconds / domSeconds : 0;
    destroyTree(tree);
}

} // namespace

BENCHMARK(BM_NodeDocumentWriteRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();

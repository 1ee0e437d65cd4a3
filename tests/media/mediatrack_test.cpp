// Media tracks: sub-track order and numbering, ownership and removal
// warnings, lengths, document attributes, and the play list cut from
// overlapping, touching and nested clips.
#include "mediafixtures.h"
#include "support/testboxes.h"
#include "support/testnodes.h"
#include "support/testwait.h"

#include "audio/files/zumediafile.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudiotrackchannel.h"
#include "audio/zuaudiotrackplayer.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"
#include "media/zuplaypiece.h"
#include "midi/zuinstrumenttrackchannel.h"
#include "midi/zumidievent.h"
#include "midi/zumiditrackchannel.h"
#include "midi/zumiditrackplayer.h"

#include <gtest/gtest.h>
#include <QDomDocument>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <random>
#include <thread>

using namespace orvanta::test;

namespace {

using TrackPtr = NodePtr<ZuMediaTrack>;
using ProjectPtr = NodePtr<ZuMediaProject>;

// Links the track with addChild instead of createSubTrack, so the caller chooses name and owner.
// The channel tests call realize() after it, whereas a track from createSubTrack already has its
// channel when the call returns. The tree holds the track, so callers use the returned pointer
// without releasing it.
ZuMediaTrack* addTrack(ZuMediaTrack* parent, int type, const QString& name = QString(),
                       const QString& owner = QString())
{
    auto* track = new ZuMediaTrack(type);
    track->setName(name);
    track->setOwner(owner);
    parent->addChild(track);
    return track;
}

// The clip starts at the beginning of its media (offset 0). Times and z are set before the track
// gets the clip, because ZuMediaTrack::addClip cuts the play list anew and should see the final
// place. The track holds the clip, and the returned pointer is for further changes only.
ZuMediaClip* addClip(ZuMediaTrack* track, double time, double duration, double z = 0.0)
{
    auto* clip = new ZuMediaClip(ZuMediaFile::kVideo);
    clip->setTimes(time, duration, 0.0);
    clip->setZ(z);
    track->addClip(clip);
    return clip;
}

QStringList names(const QList<ZuMediaTrack*>& tracks)
{
    QStringList list;
    for (ZuMediaTrack* track : tracks)
        list << track->nodeName();
    return list;
}

// A piece as "time-end@offset", the z of the clip it came from beside it.
template <typename Piece>
QString pieceText(const Piece* piece)
{
    // Works for play pieces and for clips, since both answer time, endTime, offset and z; that
    // lets layers and pieces be compared in one notation. A piece from 6 to 10 that starts 6 into
    // a clip of z 0 reads "6-10@6z0".
    return QStringLiteral("%1-%2@%3z%4")
        .arg(piece->time())
        .arg(piece->endTime())
        .arg(piece->offset())
        .arg(piece->z());
}

// The pointers in playList() are borrowed here: no reference is taken, so nothing has to be given
// back.
QStringList playListText(ZuMediaTrack* track)
{
    QStringList list;
    for (const ZuPlayPiece* piece : track->playList())
        list << pieceText(piece);
    return list;
}

// What is wrong with a track's play list, checked at every step from from
// to to against a plain reference: the top clip by z covering the instant
// plays, among equal z the later one of the layer list. The pieces follow
// each other without overlap, a clip's touching pieces are one, each piece
// starts in its clip's media where the clip is, and playClipAt answers the
// covering piece, else the next after a gap, the last after all or the
// first before. Clips carry their number as media id.
QStringList playListFaults(ZuMediaTrack* track, double from, double to, double step)
{
    // Both lists are fetched once and compared by pointer further down. That holds as long as the
    // track is not rebuilt while this runs, because a rebuild replaces the pieces.
    const QList<ZuMediaClip*> layers = track->layerList();
    const QList<ZuPlayPiece*> pieces = track->playList();
    QStringList faults;
    for (int i = 0; i < pieces.size(); ++i) {
        ZuPlayPiece* piece = pieces.at(i);
        // Written as a negated comparison so that a duration that is not a number is caught as
        // well as zero and negative ones.
        if (!(piece->duration() > 0))
            faults << QStringLiteral("empty piece %1").arg(pieceText(piece));
        if (i > 0) {
            ZuPlayPiece* before = pieces.at(i - 1);
            if (before->endTime() > piece->time())
                faults << QStringLiteral("overlap %1 %2").arg(pieceText(before), pieceText(piece));
            // Touching pieces are a fault only when they come from the same clip. Two clips that
            // meet, such as 0-4 and 4-6, rightly give two pieces, and the media id is what tells
            // these cases apart, so it must differ from clip to clip.
            if (before->endTime() == piece->time()
                && before->mediaIds().mediaID == piece->mediaIds().mediaID)
                faults << QStringLiteral("split %1 %2").arg(pieceText(before), pieceText(piece));
        }
    }
    // Sampling starts only when the pass above found nothing, so from here on the pieces are known
    // to be in time order with positive lengths. It ends at the first bad instant, which keeps the
    // report short. The steps callers pass are exact in binary, so x does not drift.
    for (double x = from; x <= to && faults.isEmpty(); x += step) {
        ZuMediaClip* top = nullptr;
        for (ZuMediaClip* layer : layers) {
            // Spans are half open: a clip from 0 to 4 covers 0 but not 4. With >= a later layer
            // replaces an earlier one of equal z, which is the tie rule the play list has to
            // follow.
            if (layer->time() <= x && x < layer->endTime() && (!top || layer->z() >= top->z()))
                top = layer;
        }
        QList<ZuPlayPiece*> covering;
        // last becomes the final piece that starts at or before x, whether or not it still runs
        // there, and following the first piece that starts after x. Both rely on the time order
        // checked above.
        const ZuPlayPiece* last = nullptr;
        const ZuPlayPiece* following = nullptr;
        for (ZuPlayPiece* piece : pieces) {
            if (piece->time() <= x && x < piece->endTime())
                covering << piece;
            if (piece->time() <= x)
                last = piece;
            else if (!following)
                following = piece;
        }
        // A fault when a clip covers x but no piece does, when a piece plays where there is no
        // clip, or when two pieces share the instant.
        if (!top != covering.isEmpty() || covering.size() > 1) {
            faults << QStringLiteral("at %1: %2 pieces cover").arg(x).arg(covering.size());
            // Skips the checks below, which would read covering.first() from a list that may be
            // empty. As faults now has an entry, the loop ends as well.
            continue;
        }
        // Offset minus time is the same for a clip and whatever is cut from it. A clip at 0 with
        // offset 0 that resumes at 6 has offset 6, so both differences are 0. The comparison is
        // exact, so the clips must use times that add without rounding.
        if (top) {
            ZuPlayPiece* piece = covering.first();
            if (piece->mediaIds().mediaID != top->mediaIds().mediaID)
                faults << QStringLiteral("at %1: %2 plays, not %3").arg(x).arg(pieceText(piece), pieceText(top));
            else if (piece->offset() - piece->time() != top->offset() - top->time())
                faults << QStringLiteral("at %1: %2 is out of step with its clip").arg(x).arg(pieceText(piece));
        }
        // The end of a piece still belongs to it here, because the test is x > endTime. With
        // pieces 0-4 and 6-8, x = 4 expects the first and x = 4.25 the second. Before the first
        // piece the first is expected, and with no pieces at all null.
        const ZuPlayPiece* expected = !last ? (pieces.isEmpty() ? nullptr : pieces.first())
                                            : (following && x > last->endTime() ? following : last);
        // playClipAt hands out a reference of its own, so each answer is given back through
        // releasePiece below. Without that the counts would grow with every instant sampled.
        ZuPlayPiece* answered = track->playClipAt(x);
        if (answered != expected)
            faults << QStringLiteral("at %1: playClipAt answers %2").arg(x).arg(answered ? pieceText(answered) : "none");
        ZuMediaTrack::releasePiece(answered);
    }
    return faults;
}

} // namespace

TEST(MediaTrack, AllSubTracksListsDescendantsFirst)
{
    TrackPtr root(new ZuMediaTrack(ZuMediaTrack::kFolder));
    ZuMediaTrack* folder = addTrack(root.get(), ZuMediaTrack::kFolder, "F");
    addTrack(folder, ZuMediaTrack::kAudio, "A");
    addTrack(root.get(), ZuMediaTrack::kMidi, "M");
    // A comes before its folder F although F was added first: a folder is listed after what it
    // contains.
    EXPECT_EQ(names(root->allSubTracks(ZuMediaTrack::kAllTypes)), QStringList({"A", "F", "M"}));
    // The types are bits of a mask. F is left out of the result, but the search still goes through
    // it to reach A.
    EXPECT_EQ(names(root->allSubTracks(ZuMediaTrack::kAudio | ZuMediaTrack::kMidi)),
              QStringList({"A", "M"}));
    // subTracks looks at direct children only. The one audio track sits inside F, so the root has
    // none to list.
    EXPECT_EQ(names(root->subTracks(ZuMediaTrack::kAudio)), QStringList());
}

TEST(MediaTrack, RenumbersEachTypeOnItsOwn)
{
    TrackPtr root(new ZuMediaTrack(ZuMediaTrack::kFolder));
    ZuMediaTrack* a1 = addTrack(root.get(), ZuMediaTrack::kAudio);
    ZuMediaTrack* m1 = addTrack(root.get(), ZuMediaTrack::kMidi);
    ZuMediaTrack* a2 = addTrack(root.get(), ZuMediaTrack::kAudio);
    // A stale number, to show that renumbering overwrites what was there instead of filling gaps.
    a1->setIndex(7);
    root->renumberSubTracks();
    EXPECT_EQ(a1->index(), 0);
    EXPECT_EQ(m1->index(), 0);
    EXPECT_EQ(a2->index(), 1);
    // The search goes by the stored number and not by the place among the children: the child at
    // position 1 is m1, and a2 is at position 2.
    EXPECT_EQ(root->findSubTrackByIndex(1), a2);
}

// createSubTrack takes owner, owner id and project id from the parent, and makes a media id of its
// own when it is given 0. A media id other than 0 is kept as passed, as the 77 at the end shows.
TEST(MediaTrack, NewSubTrackIsNamedAfterTheTrackCount)
{
    ProjectPtr project(new ZuMediaProject);
    auto* root = new ZuMediaTrack(ZuMediaTrack::kFolder);
    project->addChild(root);
    root->setOwner("anna");
    root->setOwnerId(5);
    root->mediaIds().projectID = 9;
    addTrack(root, ZuMediaTrack::kAudio);
    addTrack(root, ZuMediaTrack::kMidi);
    // A clip is a child of the root too. The name "Track 3" below comes from the two sub-tracks
    // plus one, so the clip must not be counted, while tracks of other types are.
    root->createClip(ZuMediaFile::kAudio);
    // Connected after the set-up, so the count holds just what createSubTrack emits.
    QSignalSpy changed(root, &ZuMediaTrack::trackChanged);
    ZuMediaTrack* track = root->createSubTrack(ZuMediaTrack::kVideo, nullptr, 0);
    EXPECT_EQ(track->nodeName(), "Track 3");
    EXPECT_EQ(track->owner(), "anna");
    EXPECT_EQ(track->ownerId(), 5u);
    EXPECT_EQ(track->mediaIds().projectID, 9u);
    EXPECT_NE(track->mediaIds().mediaID, 0u);
    EXPECT_EQ(track->ownerNode(), root);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(project->isModified());
    EXPECT_EQ(root->createSubTrack(ZuMediaTrack::kAudio, nullptr, 77)->mediaIds().mediaID, 77u);
}

TEST(MediaTrack, CanEditFollowsOwnerAndCurrentUser)
{
    ProjectPtr project(new ZuMediaProject);
    project->setCurrentUserName("anna");
    auto* track = new ZuMediaTrack(ZuMediaTrack::kAudio);
    project->addChild(track);
    TrackPtr loose(new ZuMediaTrack(ZuMediaTrack::kAudio));
    // An empty user stands for the project's current user, here anna. A track without an owner may
    // be edited by anyone, and names are compared with their case. A track outside a project has
    // no current user to fall back on, so an empty user can edit it only while it is unowned.
    struct Case
    {
        ZuMediaTrack* track;
        QString owner;
        QString user;
        bool editable;
    } cases[] = {
        {track, "anna", "anna", true},  {track, "anna", "Anna", false}, {track, "anna", "", true},
        {track, "bob", "", false},      {track, "", "bob", true},       {loose.get(), "", "", true},
        {loose.get(), "anna", "", false},
    };
    for (const Case& c : cases) {
        c.track->setOwner(c.owner);
        EXPECT_EQ(c.track->canEdit(c.user), c.editable) << c.owner.toStdString() << "/" << c.user.toStdString();
    }
}

// The first claim also reaches the clips already on the track. A later claim changes neither the
// name nor the id, so the two cannot end up belonging to different users.
TEST(MediaTrack, ClaimOwnerOnlyWhenUnowned)
{
    TrackPtr track(new ZuMediaTrack(ZuMediaTrack::kAudio));
    ZuMediaClip* clip = track->createClip(ZuMediaFile::kAudio);
    track->claimOwner("anna", 3);
    EXPECT_EQ(track->owner(), "anna");
    EXPECT_EQ(clip->owner(), "anna");
    track->claimOwner("bob", 4);
    EXPECT_EQ(track->owner(), "anna");
    EXPECT_EQ(track->ownerId(), 3u);
}

TEST(MediaTrack, RemoveTracksKeepsOthersAndWarnsOnce)
{
    ProjectPtr project(new ZuMediaProject);
    project->setCurrentUserName("anna");
    auto* root = new ZuMediaTrack(ZuMediaTrack::kFolder);
    project->addChild(root);
    ZuMediaTrack* foreign = addTrack(root, ZuMediaTrack::kAudio, "B", "bob");
    ZuMediaTrack* own = addTrack(root, ZuMediaTrack::kAudio, "A", "anna");
    ZuMediaTrack* foreign2 = addTrack(root, ZuMediaTrack::kMidi, "C", "bob");
    // The answer has to be queued before the call, since the box is opened and answered inside
    // removeTracks.
    answerNextBox(QMessageBox::Ok);
    // The track that may go stands between two that may not. A refusal therefore must not stop the
    // pass, and the two refusals together must lead to one box.
    root->removeTracks({foreign, own, foreign2}, true);
    EXPECT_EQ(names(root->subTracks(ZuMediaTrack::kAllTypes)), QStringList({"B", "C"}));
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes().first().title, "Remove Track(s)");
    EXPECT_EQ(shownBoxes().first().text, "Some track(s) can not be removed because you are not the owner.");
    EXPECT_EQ(foreign->index(), 0);
    // Without the warn flag nothing is shown; an unexpected box would fail.
    root->removeTracks({foreign}, false);
    // With an empty list nothing was refused, so no box appears even with the warn flag set.
    root->removeTracks({}, true);
    EXPECT_EQ(root->subTracks(ZuMediaTrack::kAllTypes).size(), 2);
}

// Removal is started at the root but decided for each clip by the owner of the track it lies on.
// The root has no owner, so asking the root instead would let bob's clip go.
TEST(MediaTrack, RemoveClipsAsksTheClipsTrack)
{
    ProjectPtr project(new ZuMediaProject);
    project->setCurrentUserName("anna");
    auto* root = new ZuMediaTrack(ZuMediaTrack::kFolder);
    project->addChild(root);
    ZuMediaTrack* foreign = addTrack(root, ZuMediaTrack::kVideo, "B", "bob");
    ZuMediaTrack* own = addTrack(root, ZuMediaTrack::kVideo, "A", "anna");
    // This clip stays selected after the first call, so the second call meets it again and has a
    // reason to warn.
    addClip(foreign, 0, 1)->setSelected(true);
    root->removeClips(false);
    EXPECT_EQ(foreign->clips().size(), 1);
    EXPECT_TRUE(shownBoxes().isEmpty());

    addClip(own, 0, 1)->setSelected(true);
    // Not selected, so it is the clip of anna's track that must remain.
    addClip(own, 2, 1);
    answerNextBox(QMessageBox::Ok);
    root->removeClips(true);
    EXPECT_EQ(own->clips().size(), 1);
    EXPECT_EQ(foreign->clips().size(), 1);
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes().first().title, "Remove clip(s)");
    EXPECT_EQ(shownBoxes().first().text, "Some clip(s) can not be removed because you are not the owner.");
}

TEST(MediaTrack, RemoveClipsTakesEachTracksClipsAtOnce)
{
    TrackPtr root(new ZuMediaTrack(ZuMediaTrack::kFolder));
    ZuMediaTrack* tracks[] = {addTrack(root.get(), ZuMediaTrack::kVideo), addTrack(root.get(), ZuMediaTrack::kVideo)};
    for (ZuMediaTrack* track : tracks) {
        // Clips start at 0, 2, 4, 6 and 8 and last 3, so neighbours overlap. Only the one with i =
        // 2 is left unselected. It starts at 4, has z 0, and once its neighbours are gone it plays
        // in full as "4-7@0z0".
        for (int i = 0; i < 5; ++i)
            addClip(track, i * 2.0, 3.0, i % 2)->setSelected(i != 2);
    }
    QSignalSpy firstList(tracks[0], &ZuMediaTrack::trackListChanged);
    QSignalSpy secondList(tracks[1], &ZuMediaTrack::trackListChanged);
    QSignalSpy firstChanged(tracks[0], &ZuMediaTrack::trackChanged);
    // Four clips leave each track, yet each track may signal its list just once. A rebuild for
    // every clip would show up as a count of four.
    EXPECT_TRUE(root->removeClips(false));
    EXPECT_EQ(firstList.count(), 1);
    EXPECT_EQ(secondList.count(), 1);
    EXPECT_EQ(firstChanged.count(), 1);
    for (ZuMediaTrack* track : tracks) {
        ASSERT_EQ(track->clips().size(), 1);
        EXPECT_EQ(track->clips().first()->time(), 4.0);
        EXPECT_EQ(track->layerList(), track->clips());
        EXPECT_EQ(playListText(track), QStringList({"4-7@0z0"}));
    }
    // Nothing is selected any more, and the result tells the caller that no clip was removed.
    EXPECT_FALSE(root->removeClips(false));

    // Clips that leave without a rebuild leave the layers too.
    tracks[0]->removeChildren();
    EXPECT_TRUE(tracks[0]->layerList().isEmpty());
}

TEST(MediaTrack, BringToFrontTopsEveryClip)
{
    TrackPtr track(new ZuMediaTrack(ZuMediaTrack::kVideo));
    addClip(track.get(), 0, 1, 0);
    ZuMediaClip* chosen = addClip(track.get(), 2, 1, 3);
    addClip(track.get(), 4, 1, 1);
    // The highest z on the track is the chosen clip's own 3, and the result is 4. The clip is thus
    // counted among the others and raised even though it was already on top.
    track->bringToFront(chosen);
    EXPECT_EQ(chosen->z(), 4);
}

// A track's length is the latest end among its own clips and its sub-tracks, and each change has
// to travel through the folder up to the root.
TEST(MediaTrack, LengthRipplesUpToTheParent)
{
    TrackPtr root(new ZuMediaTrack(ZuMediaTrack::kFolder));
    ZuMediaTrack* folder = addTrack(root.get(), ZuMediaTrack::kFolder);
    ZuMediaTrack* track = addTrack(folder, ZuMediaTrack::kVideo);
    ZuMediaClip* clip = addClip(track, 2, 3);
    EXPECT_EQ(track->length(), 5);
    EXPECT_EQ(root->length(), 5);
    // This clip ends at 1, below the 5 coming from the sub-track, so the root's length stays. It
    // matters after the removal, when the root has to fall back to its own 1 and not to 0.
    addClip(root.get(), 0, 1);
    EXPECT_EQ(root->length(), 5);
    track->removeClip(clip);
    EXPECT_EQ(track->length(), 0);
    EXPECT_EQ(folder->length(), 0);
    EXPECT_EQ(root->length(), 1);
}

TEST(MediaTrack, AttributesRoundTripAndDefaults)
{
    TrackPtr track(new ZuMediaTrack(ZuMediaTrack::kMidi));
    EXPECT_EQ(track->color(), QColor(143, 161, 179));
    track->setColor(QColor(1, 2, 3));
    track->setMediaIds({11, 22, 33});
    track->setOwnerFolder(true);
    track->setVisible(false);
    EXPECT_FALSE(track->isExcluded());
    track->setExcluded(true);
    QDomDocument document;
    QDomElement element = track->writeToElement(document);

    // Made with type 0 so that the MIDI type checked below can only have come from the element.
    TrackPtr copy(new ZuMediaTrack(0));
    ASSERT_TRUE(copy->readFromElement(element, nullptr));
    EXPECT_EQ(copy->mediaTrackType(), ZuMediaTrack::kMidi);
    EXPECT_EQ(copy->color(), QColor(1, 2, 3));
    EXPECT_EQ(copy->mediaIds(), (ZuMediaId{11, 22, 33}));
    EXPECT_TRUE(copy->isOwnerFolder());
    EXPECT_FALSE(copy->isVisible());
    EXPECT_TRUE(copy->isExcluded());

    // A missing attribute means visible, while a present one counts as true only when it is
    // exactly "true". "TRUE" and an empty value therefore read as hidden.
    struct Case
    {
        const char* visible; // null: attribute missing
        bool expected;
    } cases[] = {{nullptr, true}, {"true", true}, {"TRUE", false}, {"", false}};
    for (const Case& c : cases) {
        // QDomElement is a handle to a shared node, so changes made through properties show up in
        // element, which is read below. Both attributes are removed on every pass, so no case
        // depends on the one before it.
        QDomElement properties = element.firstChildElement("properties");
        properties.removeAttribute("visible");
        properties.removeAttribute("red");
        if (c.visible)
            properties.setAttribute("visible", c.visible);
        TrackPtr read(new ZuMediaTrack(0));
        ASSERT_TRUE(read->readFromElement(element, nullptr));
        EXPECT_EQ(read->isVisible(), c.expected) << (c.visible ? c.visible : "(none)");
        // With only the red part missing, that part falls back to the 143 of the default colour.
        EXPECT_EQ(read->color().red(), 143);
    }
    // A track saved before the flag existed takes part in the synchronisation.
    element.firstChildElement("properties").removeAttribute("excluded");
    TrackPtr older(new ZuMediaTrack(0));
    ASSERT_TRUE(older->readFromElement(element, nullptr));
    EXPECT_FALSE(older->isExcluded());
}

// Play list

TEST(MediaTrackPlayList, CutsOverlappingTouchingAndNestedClips)
{
    struct Clip
    {
        double time, duration, z;
    };
    struct Case
    {
        const char* name;
        QList<Clip> clips;
        QStringList pieces;
    } cases[] = {
        {"empty", {}, {}},
        {"apart", {{0, 4, 0}, {6, 2, 0}}, {"0-4@0z0", "6-8@0z0"}},
        {"touching", {{0, 4, 0}, {4, 2, 0}}, {"0-4@0z0", "4-6@0z0"}},
        {"nested above", {{0, 10, 0}, {4, 2, 1}}, {"0-4@0z0", "4-6@0z1", "6-10@6z0"}},
        {"nested below", {{0, 10, 0}, {4, 2, -1}}, {"0-10@0z0"}},
        {"overlap above", {{0, 4, 0}, {2, 4, 1}}, {"0-2@0z0", "2-6@0z1"}},
        {"overlap below", {{0, 4, 1}, {2, 4, 0}}, {"0-4@0z1", "4-6@2z0"}},
        {"same span", {{0, 4, 0}, {0, 4, 1}}, {"0-4@0z1"}},
        {"child order", {{3, 2, 0}, {0, 2, 0}}, {"0-2@0z0", "3-5@0z0"}},
        // Three or more starting together, and a higher clip that ends
        // before a lower one that started later.
        {"three together, top in the middle", {{0, 4, 0}, {0, 2, 1}, {0, 3, 2}}, {"0-3@0z2", "3-4@3z0"}},
        {"three together, stepping down", {{0, 4, 0}, {0, 3, 1}, {0, 2, 2}}, {"0-2@0z2", "2-3@2z1", "3-4@3z0"}},
        {"short top over two below", {{0, 1, -1}, {0, 2, -1}, {0, 1, 0}}, {"0-1@0z0", "1-2@1z-1"}},
        {"later low clip under a long high one", {{0, 5, 1}, {1.5, 4, -2}}, {"0-5@0z1", "5-5.5@3.5z-2"}},
    };
    // Each row gets a fresh track and adds its clips one at a time, so the list is cut again after
    // every clip and the final state is what counts.
    for (const Case& c : cases) {
        TrackPtr track(new ZuMediaTrack(ZuMediaTrack::kVideo));
        for (const Clip& clip : c.clips)
            addClip(track.get(), clip.time, clip.duration, clip.z);
        EXPECT_EQ(playListText(track.get()), c.pieces) << c.name;
    }
}

// Random clip sets on a half-second grid (so every sum is exact), with many
// equal starts and equal z, checked at every quarter second.
TEST(MediaTrackPlayList, TheTopClipPlaysAtEveryInstant)
{
    constexpr int kSets = 20000;
    constexpr int kMaxClips = 8;
    constexpr double kGrid = 0.5;
    constexpr double kStep = 0.25;
    // A fixed seed makes a failing set come up again on the next run with the same build.
    std::mt19937 random(78);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int wrongSets = 0;
    // Gives up after five wrong sets, since one mistake in the cutting would otherwise print
    // thousands of failures.
    for (int set = 0; set < kSets && wrongSets < 5; ++set) {
        TrackPtr track(new ZuMediaTrack(ZuMediaTrack::kVideo));
        const int count = pick(1, kMaxClips);
        // A few shared starts make equal starts common.
        const double starts[] = {kGrid * pick(0, 8), kGrid * pick(0, 8)};
        for (int i = 0; i < count; ++i) {
            auto* clip = new ZuMediaClip(ZuMediaFile::kVideo);
            // One clip in three gets a start of its own from 0 to 5, the others take one of the
            // two shared starts.
            const double time = pick(0, 2) == 0 ? kGrid * pick(0, 10) : starts[pick(0, 1)];
            clip->setTimes(time, kGrid * pick(1, 8), kGrid * pick(0, 4));
            clip->setZ(pick(-2, 2));
            // playListFaults tells the clips apart by this id, so it has to be unique within the
            // track.
            clip->mediaIds().mediaID = quint64(i + 1);
            track->addClip(clip);
        }
        const QList<ZuMediaClip*> layers = track->layerList();
        // The latest start is 5 and the longest clip 4, so nothing plays after 9. Sampling from
        // -0.5 to 10.5 also covers the answers before the first piece and after the last. The
        // quarter step falls on the edges of the grid and halfway between them.
        const QStringList faults = playListFaults(track.get(), -kGrid, 10.5, kStep);
        if (!faults.isEmpty()) {
            ++wrongSets;
            QStringList clips;
            for (const ZuMediaClip* layer : layers)
                clips << pieceText(layer);
            ADD_FAILURE() << "clips " << clips.join(' ').toStdString() << "\npieces "
                          << playListText(track.get()).join(' ').toStdString() << "\n"
                          << faults.first().toStdString();
        }
    }
}

// The layers keep the order that putting each new clip in place one by one
// gives: by start, and at an equal start before the last of its group when
// the layer findLayerAt answers there starts with it and the new clip is at
// least as high, else at the group's end. Checked after every clip added,
// with findLayerAt of the list before it as the guide; z that is not a
// number and clips without length included.
TEST(MediaTrackPlayList, LayersKeepTheOrderOfPlacingClipsOneByOne)
{
    // Each set grows one track to 150 clips over just 13 possible starts, so groups with an equal
    // start become large.
    constexpr int kSets = 12;
    constexpr int kClips = 150;
    std::mt19937 random(41);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int set = 0; set < kSets; ++set) {
        SCOPED_TRACE(set);
        TrackPtr track(new ZuMediaTrack(ZuMediaTrack::kVideo));
        QList<quint64> expected;
        for (int i = 0; i < kClips; ++i) {
            const double time = 0.5 * pick(0, 12);
            // Roughly one clip in 31 gets a z that is not a number. Any >= with such a value is
            // false, so the clip goes to the end of its group, as the branch below works out.
            const double z = pick(0, 30) == 0 ? std::nan("") : double(pick(-2, 2));
            int index = -1;
            // Has to be asked before the new clip is added, because expected describes the list as
            // it was up to then.
            ZuMediaClip* top = track->findLayerAt(time, &index);
            // The usual place is right behind the layer found. With that layer at index 4, a clip
            // that starts later goes to 5. One with the same start and an equal or higher z goes
            // to 4, in front of it. If no layer is found, the clip goes to the very front.
            int at = index + 1;
            if (!top || index < 0)
                at = 0;
            else if (top->time() == time && z >= top->z())
                at = index;
            auto* clip = new ZuMediaClip(ZuMediaFile::kVideo);
            // A length of 0 is possible here. Such a clip never covers an instant, but it still
            // has to take its place among the layers.
            clip->setTimes(time, 0.5 * pick(0, 6), 0.0);
            clip->setZ(z);
            clip->mediaIds().mediaID = quint64(i + 1);
            track->addClip(clip);
            expected.insert(at, quint64(i + 1));
            QList<quint64> layers;
            for (ZuMediaClip* layer : track->layerList())
                layers << layer->mediaIds().mediaID;
            // Stops at the first difference, since the places worked out afterwards would start
            // from a list that no longer matches.
            ASSERT_EQ(layers, expected) << "after clip " << i + 1;
        }
    }
}

// A large random set built in one rebuild: the same checks over its length.
TEST(MediaTrackPlayList, ALargeSetPlaysItsTopClipEverywhere)
{
    constexpr int kClips = 20000;
    constexpr double kGrid = 0.5;
    std::mt19937 random(4141);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    TrackPtr track(new ZuMediaTrack(ZuMediaTrack::kVideo));
    for (int i = 0; i < kClips; ++i) {
        auto* clip = new ZuMediaClip(ZuMediaFile::kVideo);
        clip->setTimes(kGrid * pick(0, kClips / 4), kGrid * pick(1, 40), kGrid * pick(0, 4));
        clip->setZ(pick(-3, 3));
        clip->mediaIds().mediaID = quint64(i + 1);
        // Uses addChild and not addClip, so the list is not cut after each of the 20000 clips but
        // once, by the call after the loop.
        track->addChild(clip);
    }
    track->rebuildPlayList();
    ASSERT_EQ(track->layerList().size(), kClips);
    // The latest start is 0.5 * 5000 = 2500 and the longest clip 20, so sampling up to 2522.5
    // passes the last end. The check walks all layers at each instant, and the step of 1.75 keeps
    // that to 1442 instants. It still lands both on the grid and between its points.
    const QStringList faults = playListFaults(track.get(), -kGrid, kGrid * (kClips / 4 + 45), 1.75);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The start decides first and z only among equal starts, so the clip at 0 leads although it was
// added last, and z 5 comes before z 0 at start 1.
TEST(MediaTrackPlayList, LayersStartingTogetherPutHigherZFirst)
{
    TrackPtr track(new ZuMediaTrack(ZuMediaTrack::kVideo));
    addClip(track.get(), 1, 2, 0);
    addClip(track.get(), 1, 3, 5);
    addClip(track.get(), 0, 1, 0);
    QStringList layers;
    for (ZuMediaClip* layer : track->layerList())
        layers << pieceText(layer);
    EXPECT_EQ(layers, QStringList({"0-1@0z0", "1-4@0z5", "1-3@0z0"}));
}

TEST(MediaTrackPlayList, PlayClipAtPicksThePieceOrTheNext)
{
    TrackPtr track(new ZuMediaTrack(ZuMediaTrack::kVideo));
    // With no clips there is no piece to fall back on, so the answer is null.
    EXPECT_EQ(track->playClipAt(1), nullptr);
    addClip(track.get(), 0, 4);
    addClip(track.get(), 6, 2);
    // The pieces are 0-4 and 6-8. Asking at 4, the very end of the first, still gives the first.
    // At 5, inside the gap, the next one is given. At -1 and 9, outside everything, the nearest
    // piece is given.
    const struct
    {
        double at;
        double pieceStart;
    } cases[] = {{-1, 0}, {0, 0}, {3, 0}, {4, 0}, {5, 6}, {7, 6}, {9, 6}};
    for (const auto& c : cases) {
        ZuPlayPiece* piece = track->playClipAt(c.at);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->time(), c.pieceStart) << c.at;
        // One reference belongs to the track's list and one to the caller, who has to give it
        // back.
        EXPECT_EQ(piece->referenceCount(), 2);
        ZuMediaTrack::releasePiece(piece);
    }
}

TEST(MediaTrackPlayList, HeldPieceOutlivesARebuild)
{
    TrackPtr track(new ZuMediaTrack(ZuMediaTrack::kVideo));
    ZuMediaClip* clip = addClip(track.get(), 0, 4);
    ZuPlayPiece* piece = track->playClipAt(1);
    // Moving the clip makes the track cut its list again. The list lets go of the old piece, which
    // leaves the reference taken above as the only one.
    clip->setTime(10);
    EXPECT_EQ(piece->referenceCount(), 1);
    // A piece keeps the times it was cut with and does not follow its clip, so a reader still
    // working on it sees no change under its hands.
    EXPECT_EQ(piece->time(), 0);
    ZuMediaTrack::releasePiece(piece);
    EXPECT_EQ(playListText(track.get()), QStringList({"10-14@0z0"}));
}

TEST(MediaTrackPlayList, FilesOfClipsThatLeftAreLetGoOnceNoPieceReadsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared.wav"));
    const QString own = dir.filePath(QStringLiteral("own.wav"));
    ASSERT_TRUE(writeSilentWave(shared, 1));
    ASSERT_TRUE(writeSilentWave(own, 1));
    TrackPtr track(new ZuMediaTrack(ZuMediaTrack::kAudio));
    // The media file is set before the clip joins the track, so the piece cut on joining already
    // has it. The clips start at 0, 2 and 4 and last 1, which leaves them apart with one piece
    // each.
    const auto addAudio = [&track](const QString& path, double time) {
        auto* clip = new ZuMediaClip(ZuMediaFile::kAudio);
        clip->setMediaFile(path);
        clip->setTimes(time, 1.0, 0.0);
        track->addClip(clip);
        return clip;
    };
    ZuMediaClip* first = addAudio(shared, 0.0);
    ZuMediaClip* second = addAudio(shared, 2.0);
    ZuMediaClip* third = addAudio(own, 4.0);
    // QPointer turns null when its object is deleted, so it can be asked about a file without
    // keeping that file alive.
    const QPointer<ZuMediaFile> sharedFile = first->mediaFileObject();
    const QPointer<ZuMediaFile> ownFile = third->mediaFileObject();
    ASSERT_FALSE(sharedFile.isNull());
    ASSERT_FALSE(ownFile.isNull());
    // Two clips with the same path share one file object. That is why the file must not go when
    // the first of them leaves.
    EXPECT_EQ(second->mediaFileObject(), sharedFile.data());

    // A file another clip still plays stays.
    track->removeClip(first);
    EXPECT_FALSE(sharedFile.isNull());

    // One whose piece a player still reads stays until the piece goes.
    ZuPlayPiece* held = track->playClipAt(4.5);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->mediaFileObject(), ownFile.data());
    track->removeClip(third);
    EXPECT_FALSE(ownFile.isNull());
    EXPECT_EQ(held->mediaFileObject(), ownFile.data());
    ZuMediaTrack::releasePiece(held);
    // The file may go a little after the last piece is released and not within that call, so the
    // test waits for it.
    EXPECT_TRUE(spinUntil([&] { return ownFile.isNull(); }));

    // Otherwise it goes with the rebuild that drops its last clip.
    track->removeClip(second);
    EXPECT_TRUE(sharedFile.isNull());
}

// Listeners are told about the rebuild even when the list was empty before and still is, once
// through each signal.
TEST(MediaTrackPlayList, RebuildSignalsEvenWhenEmpty)
{
    TrackPtr track(new ZuMediaTrack(ZuMediaTrack::kAudio));
    QSignalSpy list(track.get(), &ZuMediaTrack::trackListChanged);
    QSignalSpy changed(track.get(), &ZuMediaTrack::changed);
    track->rebuildPlayList();
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(changed.count(), 1);
}

TEST(MediaTrackPlayList, HostedProjectBuildsNothing)
{
    ProjectPtr project(new ZuMediaProject);
    auto* track = new ZuMediaTrack(ZuMediaTrack::kVideo);
    project->addChild(track);
    addClip(track, 0, 4);
    // Switched on after the first clip, so there is a finished list that must stay as it is. The
    // second clip is still added to the track, but it reaches neither the pieces nor the layers.
    project->setHosted(true);
    QSignalSpy list(track, &ZuMediaTrack::trackListChanged);
    addClip(track, 6, 2);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(playListText(track), QStringList({"0-4@0z0"}));
    EXPECT_EQ(track->layerList().size(), 1);
}

TEST(MediaTrackPlayList, RebuildDoesNotReenterNorRereadMidi)
{
    TrackPtr track(new ZuMediaTrack(ZuMediaTrack::kMidi));
    auto* clip = new ZuMediaClip(ZuMediaFile::kMidi);
    clip->setTimes(0, 4, 0);
    ZuMidiEvent note(0, 0, 0, 0.0, 0);
    clip->addMidiEvent(note);
    track->addClip(clip);
    // Both spies are created after addClip, so only the explicit rebuild is counted.
    QSignalSpy clipSignals(clip, &ZuMediaClip::clipParamtersChanged);
    QSignalSpy list(track.get(), &ZuMediaTrack::trackListChanged);
    // A clip signal during the rebuild would start a second rebuild inside it.
    track->rebuildPlayList();
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(clipSignals.count(), 0);
    ASSERT_EQ(track->playList().size(), 1);
    // The piece carries the clip's note exactly once, and the clip itself still has one. Reading
    // the events again during a rebuild would double them.
    EXPECT_EQ(track->playList().first()->midiEvents().size(), 1);
    EXPECT_EQ(clip->midiEvents().size(), 1);
}

TEST(MediaTrackPlayList, ResolveOverlapsTrimsSplitsAndDrops)
{
    TrackPtr track(new ZuMediaTrack(ZuMediaTrack::kVideo));
    // These clips never join a track, so the reference from new stays with the test, which
    // releases it at the end of each case.
    auto make = [](double time, double duration, double z) {
        auto* clip = new ZuMediaClip(ZuMediaFile::kVideo);
        clip->setTimes(time, duration, 0.0);
        clip->setZ(z);
        return clip;
    };
    // The lists hold the clips themselves and not copies, and are not const, because
    // resolveOverlaps changes both. In "head" the lower clip 2-8 loses what lies under 0-4 and
    // becomes 4-8, with its offset moved by 4 - 2 = 2.
    struct Case
    {
        const char* name;
        QList<ZuMediaClip*> clips;
        QStringList expected;
    } cases[] = {
        {"covered", {make(2, 2, 0), make(0, 10, 1)}, {"0-10@0z1"}},
        {"head", {make(2, 6, 0), make(0, 4, 1)}, {"4-8@2z0", "0-4@0z1"}},
        {"inside", {make(0, 10, 0), make(4, 2, 1)}, {"0-4@0z0", "4-6@0z1", "6-10@6z0"}},
        {"tail", {make(0, 6, 0), make(4, 4, 1)}, {"0-4@0z0", "4-8@0z1"}},
        {"below", {make(0, 6, 1), make(4, 4, 0)}, {"0-6@0z1", "6-8@2z0"}},
    };
    for (Case& c : cases) {
        // The list can come back shorter or longer. A fully covered clip is taken out, so two
        // become one, and a clip split in the middle gains a tail at the end of the list, so two
        // become three.
        track->resolveOverlaps(c.clips);
        QStringList result;
        for (ZuMediaClip* clip : c.clips)
            result << pieceText(clip);
        EXPECT_EQ(result, c.expected) << c.name;
        // Runs over the list as it is after the call, so the tail made by a split is released too.
        for (ZuMediaClip* clip : c.clips)
            clip->release();
    }
}

TEST(MediaTrackChannels, RealizeTwiceListsOneChannelAndRemovalDropsIt)
{
    // Made before any track. The tracks are never handed the mixer, yet their channels have to
    // turn up in its list. The inner scope ends the tree before the mixer is released.
    auto* mixer = new ZuAudioMixer(nullptr);
    {
        TrackPtr root(new ZuMediaTrack(ZuMediaTrack::kFolder));
        ZuMediaTrack* track = root->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
        ZuAudioTrackChannel* channel = track->audioTrackChannel();
        ASSERT_NE(channel, nullptr);
        ZuAudioProcess* player = channel->trackPlayer();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(channel->nodeName(), "Track 1");
        // The channel already exists from createSubTrack. Realizing again, once through the root
        // and once directly, must find that channel and its player and not make or list a second
        // one.
        EXPECT_TRUE(root->realize());
        EXPECT_TRUE(track->realize());
        EXPECT_EQ(track->audioTrackChannel(), channel);
        EXPECT_EQ(channel->trackPlayer(), player);
        EXPECT_EQ(mixer->channels().count(channel), 1);
        EXPECT_EQ(mixer->channels().size(), 1);

        root->removeSubTrack(track);
        EXPECT_TRUE(mixer->channels().isEmpty());
        EXPECT_TRUE(root->subTracks(ZuMediaTrack::kAllTypes).isEmpty());
    }
    mixer->release();
}

// Each way a track's channel can leave: removing the track, removing its
// folder, emptying the tree (undo, closing) and dropping the tree whole.
TEST(MediaTrackChannels, LeavingTracksLeaveTheMixerAndTheDefaultOutput)
{
    enum class Way { RemoveTrack, RemoveFolder, RemoveTracks, EmptyTree, DeleteTree };
    const struct
    {
        const char* name;
        Way way;
    } cases[] = {
        {"removeSubTrack", Way::RemoveTrack},
        {"removeSubTrack of the folder", Way::RemoveFolder},
        {"removeTracks", Way::RemoveTracks},
        {"removeChildren of the root", Way::EmptyTree},
        {"tree deleted with its children", Way::DeleteTree},
    };
    for (const auto& c : cases) {
        auto* mixer = new ZuAudioMixer(nullptr);
        auto* output = new ZuAudioChannel(ZuAudioChannel::kTypeDefaultOutput, nullptr);
        // The output stays in the mixer through each case, so the check after the switch can tell
        // removing the track's channel from emptying the whole list.
        mixer->addChannel(output, ZuAudioChannel::kTypeDefaultOutput, nullptr);
        auto* root = new ZuMediaTrack(ZuMediaTrack::kFolder);
        ZuMediaTrack* folder = root->createSubTrack(ZuMediaTrack::kFolder, nullptr, 0);
        ZuMediaTrack* track = folder->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
        ZuAudioTrackChannel* channel = track->audioTrackChannel();
        ASSERT_NE(channel, nullptr) << c.name;
        // As a fully attached channel is.
        output->addSource(channel, false, 0);
        // Makes sure the channel was listed to begin with. Otherwise its absence later would prove
        // nothing.
        ASSERT_EQ(mixer->channels().count(channel), 1) << c.name;

        switch (c.way) {
        case Way::RemoveTrack:
            folder->removeSubTrack(track);
            break;
        case Way::RemoveFolder:
            root->removeSubTrack(folder);
            break;
        case Way::RemoveTracks:
            root->removeTracks({track}, false);
            break;
        case Way::EmptyTree:
            // Goes past removeSubTrack and removeTracks, so the channel has to leave the mixer
            // through what happens when the nodes themselves are dropped.
            root->removeChildren();
            break;
        case Way::DeleteTree:
            // The channel survives as a released node would; only the track goes.
            channel->retain();
            // Deletes the track directly, while it is still in its folder, so its destructor has
            // to take the channel out of the mixer and off the output.
            delete track;
            break;
        }
        EXPECT_EQ(mixer->channels(), QList<ZuAudioChannel*>({output})) << c.name;
        EXPECT_FALSE(output->hasSource(channel)) << c.name;
        if (c.way == Way::DeleteTree) {
            // Ours, and the one the deleted track held as its child.
            channel->release();
            channel->release();
        }
        // The root is a plain pointer here, so it is disposed of by hand. It goes after the checks
        // but before the output and the mixer, which its channels may be tied to.
        NodeDeleter()(root);
        mixer->removeChannel(output);
        output->release();
        mixer->release();
    }
}

TEST(MediaTrackChannels, RealizeMakesTheChannelAndPlayerOfEachType)
{
    // The instrument type answers for both a MIDI and an instrument channel but has no track
    // player. Video and folder tracks get nothing, and realize() still succeeds for them.
    const struct
    {
        int type;
        bool audio;
        bool midi;
        bool instrument;
        bool player;
    } cases[] = {
        {ZuMediaTrack::kAudio, true, false, false, true},
        {ZuMediaTrack::kMidi, false, true, false, true},
        {ZuMediaTrack::kInstrument, false, true, true, false},
        {ZuMediaTrack::kVideo, false, false, false, false},
        {ZuMediaTrack::kFolder, false, false, false, false},
    };
    for (const auto& c : cases) {
        TrackPtr root(new ZuMediaTrack(ZuMediaTrack::kFolder));
        addTrack(root.get(), ZuMediaTrack::kVideo, "Video");
        ZuMediaTrack* track = addTrack(root.get(), c.type, "Lead");
        // Taken before realize(), so that a reference added by a player would show as a difference
        // later.
        const int references = track->referenceCount();
        EXPECT_TRUE(root->realize()) << c.type;
        // A second pass over the same track. The count of channel children below would reach two
        // if it made another channel.
        EXPECT_TRUE(track->realize()) << c.type;
        EXPECT_EQ(track->audioTrackChannel() != nullptr, c.audio) << c.type;
        EXPECT_EQ(track->midiTrackChannel() != nullptr, c.midi) << c.type;
        EXPECT_EQ(track->instrumentTrackChannel() != nullptr, c.instrument) << c.type;
        int channels = 0;
        for (ZuNode* child : track->children())
            channels += qobject_cast<ZuAudioTrackChannel*>(child) || qobject_cast<ZuMidiTrackChannel*>(child);
        EXPECT_EQ(channels, c.audio || c.midi ? 1 : 0) << c.type;
        // Players hold their track by a guarded pointer only.
        EXPECT_EQ(track->referenceCount(), references) << c.type;

        // Left null for video and folder tracks, which skips the name and index checks at the end.
        ZuNode* channel = nullptr;
        if (ZuAudioTrackChannel* audio = track->audioTrackChannel()) {
            channel = audio;
            auto* player = qobject_cast<ZuAudioTrackPlayer*>(audio->trackPlayer());
            ASSERT_NE(player, nullptr);
            EXPECT_EQ(player->track(), track);
        } else if (ZuMidiTrackChannel* midi = track->midiTrackChannel()) {
            channel = midi;
            EXPECT_TRUE(midi->sourcesResolved());
            EXPECT_EQ(midi->trackPlayer() != nullptr, c.player) << c.type;
            if (midi->trackPlayer()) {
                EXPECT_EQ(midi->trackPlayer()->track(), track);
            }
        }
        if (channel) {
            EXPECT_EQ(channel->nodeName(), "Lead") << c.type;
            EXPECT_EQ(channel->index(), track->index()) << c.type;
        }
    }
}

TEST(MediaTrackChannels, PlayersFollowTheTrackName)
{
    TrackPtr root(new ZuMediaTrack(ZuMediaTrack::kFolder));
    ZuMediaTrack* audio = addTrack(root.get(), ZuMediaTrack::kAudio, "Drums");
    ZuMediaTrack* midi = addTrack(root.get(), ZuMediaTrack::kMidi, "Keys");
    root->realize();
    audio->setName("Beat");
    midi->setName("Piano");
    // The names were changed after realize(), when the players already existed. The test looks for
    // the new names after a rebuild.
    audio->rebuildPlayList();
    midi->rebuildPlayList();
    EXPECT_EQ(audio->audioTrackChannel()->trackPlayer()->nodeName(), "Beat");
    EXPECT_EQ(midi->midiTrackChannel()->trackPlayer()->nodeName(), "Piano");
}

TEST(MediaTrackChannels, SelectionReachesTheChannel)
{
    TrackPtr root(new ZuMediaTrack(ZuMediaTrack::kFolder));
    ZuMediaTrack* audio = addTrack(root.get(), ZuMediaTrack::kAudio);
    ZuMediaTrack* midi = addTrack(root.get(), ZuMediaTrack::kMidi);
    root->realize();
    // Selects and then clears, so a channel that only ever picks up the selected state would fail
    // on the second pass.
    for (bool selected : {true, false}) {
        audio->setSelected(selected);
        midi->setSelected(selected);
        EXPECT_EQ(audio->audioTrackChannel()->selected(), selected);
        EXPECT_EQ(midi->midiTrackChannel()->selected(), selected);
    }
}

TEST(MediaTrackChannels, AudioPlayerHoldsPiecesUntilItGivesThemBack)
{
    TrackPtr root(new ZuMediaTrack(ZuMediaTrack::kFolder));
    ZuMediaTrack* track = addTrack(root.get(), ZuMediaTrack::kAudio);
    addClip(track, 0, 4);
    addClip(track, 6, 2);
    root->realize();
    auto* player = qobject_cast<ZuAudioTrackPlayer*>(track->audioTrackChannel()->trackPlayer());
    ASSERT_NE(player, nullptr);
    auto* first = static_cast<ZuPlayPiece*>(player->takePieceAt(1.0));
    // 5.0 lies in the gap between 4 and 6, so the player gets the piece that starts next, just as
    // playClipAt would answer.
    auto* second = static_cast<ZuPlayPiece*>(player->takePieceAt(5.0));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->time(), 6.0);
    // One reference from the track's list and one from the player, which keeps a note of what it
    // took and counts 2 pieces further down.
    EXPECT_EQ(first->referenceCount(), 2);
    track->rebuildPlayList();
    // Still valid after the rebuild: only the player's reference is left.
    EXPECT_EQ(first->referenceCount(), 1);
    EXPECT_EQ(first->endTime(), 4.0);
    EXPECT_EQ(player->heldPieceCount(), 2);
    // After this first and second may be gone, since the rebuild already dropped the list's
    // references. Only the player is asked from here on.
    player->releasePieces();
    EXPECT_EQ(player->heldPieceCount(), 0);
}

// A player thread takes and gives back pieces while the GUI thread rebuilds
// the list: every piece it holds stays whole, and no count is lost.
TEST(MediaTrackPlayList, PlayerThreadTakesPiecesDuringRebuilds)
{
    constexpr int kClips = 40;
    constexpr int kCallsDuringRebuilds = 2000;
    TrackPtr root(new ZuMediaTrack(ZuMediaTrack::kFolder));
    ZuMediaTrack* track = addTrack(root.get(), ZuMediaTrack::kAudio);
    // Clips start every 2 and last 3, with z going 0, 1, 2 and round again, so neighbours overlap
    // and each rebuild has real cutting to do.
    for (int i = 0; i < kClips; ++i)
        addClip(track, i * 2.0, 3.0, i % 3);
    // The channel and its player have to exist before the thread starts, because the thread uses
    // the player from its first step.
    root->realize();
    auto* player = qobject_cast<ZuAudioTrackPlayer*>(track->audioTrackChannel()->trackPlayer());
    ASSERT_NE(player, nullptr);

    // The flag and the two counters are the only values the lambdas share by themselves, and
    // atomics let both threads use them without a lock.
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::atomic<int> broken{0};
    std::thread mixer([&] {
        double at = 0.0;
        while (!stop.load()) {
            auto* piece = static_cast<ZuPlayPiece*>(player->takePieceAt(at));
            // The track has clips throughout, so a null answer would mean the thread saw the list
            // half built. A piece without length would mean it was changed or freed while held.
            if (!piece || !(piece->duration() > 0.0))
                broken.fetch_add(1);
            // Gives back what was just taken, so pieces dropped by a rebuild can go and the held
            // count returns to 0 on each turn.
            player->releasePieces();
            // Moves on by 0.7 and starts over once past 80, close to the last clip's end at 78 + 3
            // = 81, so the requests sweep the whole list.
            at = at > kClips * 2.0 ? 0.0 : at + 0.7;
            calls.fetch_add(1);
        }
    });
    const int before = calls.load();
    // The rebuild sits inside the condition, so it repeats until the thread has made 2000 more
    // calls. That ties the end to work done side by side and not to a time, which would vary with
    // the machine.
    const bool overlapped = orvanta::test::spinUntil([&] {
        track->rebuildPlayList();
        return calls.load() - before >= kCallsDuringRebuilds;
    });
    stop.store(true);
    // The thread has to be finished before the counts are read and before the track it uses goes
    // out of scope.
    mixer.join();
    EXPECT_TRUE(overlapped);
    EXPECT_EQ(broken.load(), 0);
    EXPECT_EQ(player->heldPieceCount(), 0);
    // With the player holding nothing, the list's own reference is the only one left on each
    // piece. More would be a lost release, fewer one too many.
    for (ZuPlayPiece* piece : track->playList())
        EXPECT_EQ(piece->referenceCount(), 1);
}

TEST(MediaTrackChannels, HiddenTrackOfAnotherUserGetsNothing)
{
    // The current user is bob and the track belongs to anna in both passes, so visibility alone
    // decides whether the channel is made.
    for (bool visible : {false, true}) {
        ProjectPtr project(new ZuMediaProject);
        project->setCurrentUserName("bob");
        auto* root = new ZuMediaTrack(ZuMediaTrack::kFolder);
        project->addChild(root);
        ZuMediaTrack* track = addTrack(root, ZuMediaTrack::kMidi, "Anna's", "anna");
        track->setVisible(visible);
        EXPECT_EQ(track->realize(), visible);
        EXPECT_EQ(track->midiTrackChannel() != nullptr, visible);
        // The root succeeds in both passes: a sub-track that is left out does not count as a
        // failure of its parent.
        EXPECT_TRUE(root->realize());
    }
}

// Columns of 48000 Hz peaks at 10 pixels per second: 18.75 entries each,
// so the first three columns take 19 entries and the fourth 18.
TEST(MediaTrackRecording, PeakColumnsSummariseWholeColumns)
{
    // An entry is two bytes. A mark {18, 10} sets bytes 36 and 37 to 10 and 245, hex 0a f5, and
    // unmarked entries stay zero. As the second byte falls when the first rises, a column shows
    // for each byte separately which entry won.
    auto entries = [](int count, QVector<QPair<int, int>> marks) {
        QByteArray bytes(count * 2, '\0');
        for (const auto& mark : marks) {
            bytes[mark.first * 2] = char(mark.second);
            bytes[mark.first * 2 + 1] = char(255 - mark.second);
        }
        return bytes;
    };
    // Comes out as 18.75 only while kFramesPerPeak is 256. The check below guards the expected
    // bytes, which depend on where these column edges fall.
    const double k = 48000.0 / 10.0 / ZuMediaTrack::kFramesPerPeak;
    EXPECT_DOUBLE_EQ(k, 18.75);
    // Each byte of a column is the largest of that byte among its entries. With two entries per
    // column, 01 fe and 02 fd give 02 fe. The marks of the first case sit on the first and last
    // entries of columns (18 and 19, 37 and 38, 56 and 57), so an edge off by one changes the
    // result.
    const struct
    {
        const char* name;
        QList<QByteArray> peaks;
        int channels;
        double perColumn;
        QList<QByteArray> expected;
    } cases[] = {
        {"column edges at 18.75",
         {entries(75, {{18, 10}, {19, 20}, {37, 30}, {38, 40}, {56, 50}, {57, 60}, {74, 70}})},
         1,
         k,
         {QByteArray::fromHex("0af5") + QByteArray::fromHex("1eeb") + QByteArray::fromHex("32d7")
          + QByteArray::fromHex("46c3")}},
        {"a column short of a whole one draws nothing", {entries(18, {{0, 9}})}, 1, k, {}},
        {"two entries per column, left-over entry dropped",
         {entries(5, {{0, 1}, {1, 2}, {2, 3}, {4, 9}})},
         1,
         2.0,
         {QByteArray::fromHex("02fe") + QByteArray::fromHex("03fc")}},
        {"channel count limits the arrays",
         {entries(2, {{0, 5}}), entries(2, {{1, 6}})},
         1,
         2.0,
         {QByteArray::fromHex("05fa")}},
        {"a shorter second channel leaves zeros",
         {entries(4, {{3, 7}}), entries(2, {{1, 6}})},
         2,
         2.0,
         {QByteArray::fromHex("0000") + QByteArray::fromHex("07f8"),
          QByteArray::fromHex("06f9") + QByteArray::fromHex("0000")}},
        {"no arrays", {}, 2, 2.0, {}},
    };
    for (const auto& c : cases) {
        QList<QByteArray> columns = ZuMediaTrack::peakColumns(c.peaks, c.channels, c.perColumn);
        // Where nothing is expected, no arrays at all and arrays without columns are both
        // accepted.
        if (c.expected.isEmpty())
            EXPECT_TRUE(columns.isEmpty() || columns.first().isEmpty()) << c.name;
        else
            EXPECT_EQ(columns, c.expected) << c.name;
    }
}

TEST(MediaTrackRecording, NothingIsPaintedWithoutARecordingChannel)
{
    TrackPtr root(new ZuMediaTrack(ZuMediaTrack::kFolder));
    ZuMediaTrack* audio = addTrack(root.get(), ZuMediaTrack::kAudio);
    ZuMediaTrack* video = addTrack(root.get(), ZuMediaTrack::kVideo);
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Keeps the white image for the comparison. QImage shares its data until one side is written,
    // so painting into image leaves blank as it was.
    const QImage blank = image;
    audio->paintRecording(&image, 10.0, image.height());
    // Asked before and after, because the audio track first has no channel and then one that is
    // not recording. The video track has no audio channel even now. In all three calls the image
    // must stay untouched.
    root->realize();
    audio->paintRecording(&image, 10.0, image.height());
    video->paintRecording(&image, 10.0, image.height());
    EXPECT_EQ(image, blank);
}

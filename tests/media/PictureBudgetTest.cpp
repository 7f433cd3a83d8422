/*
 * Checks a byte budget that keeps recently shown pictures and drops the oldest ones once the total
 * passes its limit. Touch records a size and a drop callback under a key and makes that key the
 * most recent, and TouchItem does this for the small picture of a MediaItem. Items whose picture
 * lock is held elsewhere are skipped when something has to go.
 */
#include "media/MediaItem.h"
#include "media/PictureBudget.h"

#include <QImage>

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace
{

TEST(PictureBudgetTest, DropsTheLeastRecentlyShownAboveTheLimit)
{
    PictureBudget budget(300);
    std::vector<int> dropped;
    int keys[4];
    for (int i = 0; i < 3; ++i)
        budget.Touch(&keys[i], 100, [&dropped, i] { dropped.push_back(i); });
    EXPECT_EQ(budget.GetUsed(), 300);
    // A known key is moved, not added again: the total stays 300 and the order from oldest to
    // newest becomes 1, 2, 0.
    budget.Touch(&keys[0], 100, [&dropped] { dropped.push_back(0); }); // shown again
    // The total rises to 450. Dropping 1 leaves 350, still above 300, and dropping 2 leaves 250,
    // so 0 stays.
    budget.Touch(&keys[3], 150, [&dropped] { dropped.push_back(3); });
    EXPECT_EQ(dropped, (std::vector<int>{1, 2}));
    EXPECT_EQ(budget.GetUsed(), 250);
    EXPECT_EQ(budget.GetCount(), 2u);
}

TEST(PictureBudgetTest, ASlotAboveTheLimitAloneStaysAndForgottenSlotsAreNeverDropped)
{
    PictureBudget budget(100);
    int a = 0;
    int b = 0;
    bool bDroppedA = false;
    budget.Touch(&a, 50, [&bDroppedA] { bDroppedA = true; });
    // Forget takes the slot out without running its callback, so the 500 bytes added next have
    // nothing else to push out.
    budget.Forget(&a);
    budget.Touch(&b, 500, [] {});
    EXPECT_FALSE(bDroppedA);
    EXPECT_EQ(budget.GetUsed(), 500);
    budget.Touch(&b, 0, [] {}); // nothing kept any more
    EXPECT_EQ(budget.GetUsed(), 0);
}

TEST(PictureBudgetTest, AnItemsSmallPicturesAreReleasedWhenItsSlotGoes)
{
    // A 320 by 240 picture at 3 bytes a pixel takes 230400 bytes, or 225 KiB. One fits in 400 KiB,
    // two need 450.
    PictureBudget budget(400 * 1024);
    MediaItem first(1, "/p/1.jpg", {}, MEDIA_PHOTO);
    MediaItem second(2, "/p/2.jpg", {}, MEDIA_PHOTO);
    for (MediaItem* pItem : {&first, &second})
    {
        pItem->m_pSmallPicture = std::make_unique<QImage>(320, 240, QImage::Format_RGB888);
        pItem->m_pLargePicture = std::make_unique<QImage>(8, 8, QImage::Format_RGB888);
    }
    EXPECT_GE(first.ShownPictureBytes(), 320 * 240 * 3);
    budget.TouchItem(first);
    budget.TouchItem(second);
    // Two small pictures do not fit 400 KiB: the first goes, its large picture stays.
    EXPECT_FALSE(first.m_pSmallPicture);
    EXPECT_TRUE(first.m_pLargePicture);
    EXPECT_TRUE(second.m_pSmallPicture);
    // The large picture is still present, so the zero shows that it is not counted.
    EXPECT_EQ(first.ShownPictureBytes(), 0);
}

TEST(PictureBudgetTest, AnItemBeingLoadedIsPassedOverNotWaitedFor)
{
    // Each 320 by 160 picture takes 150 KiB, so two need 300 and three 450.
    PictureBudget budget(310 * 1024); // two of the pictures, not three
    MediaItem busy(1, "/p/busy.jpg", {}, MEDIA_PHOTO);
    MediaItem idle(2, "/p/idle.jpg", {}, MEDIA_PHOTO);
    MediaItem next(3, "/p/next.jpg", {}, MEDIA_PHOTO);
    for (MediaItem* pItem : {&busy, &idle, &next})
        pItem->m_pSmallPicture = std::make_unique<QImage>(320, 160, QImage::Format_RGB888);
    budget.TouchItem(busy); // least recently shown
    budget.TouchItem(idle);
    // A load holds the busy item's lock on another thread meanwhile.
    std::promise<void> locked;
    std::promise<void> release;
    std::thread loader(
        [&]
        {
            const std::lock_guard lock(busy.m_csPicture);
            locked.set_value();
            release.get_future().wait();
        });
    // Makes sure the lock is held before the third item is touched. The loader lets go only after
    // that call returns, so a budget that waited for the lock would hang here.
    locked.get_future().wait();
    budget.TouchItem(next);
    release.set_value();
    loader.join();
    EXPECT_TRUE(busy.m_pSmallPicture);  // passed over, and now counts as recent
    EXPECT_FALSE(idle.m_pSmallPicture); // dropped in its place
    EXPECT_TRUE(next.m_pSmallPicture);
    EXPECT_LE(budget.GetUsed(), 310 * 1024);
}

} // namespace

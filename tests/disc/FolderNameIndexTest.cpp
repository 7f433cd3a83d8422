// The name index of one folder against the folder's own walks: after every add, rename, remove
// and replace, a name finds the child FindChildByName finds, and a new entry lands where
// InsertSorted puts it in a twin folder (or is the same duplicate), whatever the list's order.

#include "CFolderNameIndex.h"
#include "media/CFileNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace
{

std::unique_ptr<CFileNode> MakeFile(const QString& strName)
{
    auto pNode = std::make_unique<CFileNode>(0);
    pNode->m_strName = strName;
    pNode->m_dwAttributes = FILE_ATTRIBUTE_NORMAL;
    return pNode;
}

std::unique_ptr<CFileNode> MakeFolder(const QStringList& initial)
{
    auto pFolder = std::make_unique<CFileNode>(0);
    pFolder->m_strName = QStringLiteral("DCIM");
    pFolder->m_dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
    for (const QString& strName : initial)
    {
        auto pChild = MakeFile(strName);
        pChild->SetParent(pFolder.get());
        pFolder->GetFolder(true)->m_children.AddTail(pChild.release());
    }
    pFolder->GetFolder(true);
    return pFolder;
}

QStringList Names(CFileNode* pFolder)
{
    QStringList names;
    pFolder->GetFolder(false)->m_children.ForEach(
        [&](CFileNode* pChild)
        {
            names << pChild->GetName();
            return true;
        });
    return names;
}

enum class Op
{
    Add,     // a new file of that name
    Rename,  // the first child of that name takes the new name in place
    Replace, // the first child of that name takes a new file's values (CopyFrom)
    Remove,  // the first child of that name goes
};

struct Step
{
    Op op;
    QString strName;
    QString strNew; // Rename and Replace
};

// Applies one step to the indexed folder and the same step, by the folder's own walks, to its
// twin; then checks that both lists agree and that every probe finds what the walk finds.
class Twins
{
public:
    explicit Twins(const QStringList& initial)
        : m_pIndexed(MakeFolder(initial)), m_pPlain(MakeFolder(initial)),
          m_index(*m_pIndexed->GetFolder(false))
    {
    }

    void Apply(const Step& step)
    {
        SCOPED_TRACE(step.strName.toStdString() + " -> " + step.strNew.toStdString());
        FolderContents& indexed = *m_pIndexed->GetFolder(false);
        FolderContents& plain = *m_pPlain->GetFolder(false);
        switch (step.op)
        {
        case Op::Add:
        {
            auto pA = MakeFile(step.strName);
            auto pB = MakeFile(step.strName);
            CFileNode* pExistingA = nullptr;
            CFileNode* pExistingB = nullptr;
            const int nA = m_index.Insert(pA.get(), &pExistingA);
            const int nB = plain.InsertSorted(pB.get(), &pExistingB, 1, 3);
            // Whatever went into a list belongs to it now.
            if (nA == 0)
                pA.release();
            if (nB == 0)
                pB.release();
            ASSERT_EQ(nA, nB);
            if (nA != 0)
            {
                ASSERT_TRUE(pExistingA && pExistingB);
                EXPECT_EQ(IndexOf(indexed, pExistingA), IndexOf(plain, pExistingB));
            }
            break;
        }
        case Op::Rename:
        case Op::Replace:
        {
            CFileNode* pA = m_index.Find(step.strName);
            CFileNode* pB = plain.FindChildByName(step.strName);
            ASSERT_TRUE(pA && pB);
            const QString strOld = pA->GetName();
            if (step.op == Op::Rename)
            {
                pA->m_strName = step.strNew;
                pB->m_strName = step.strNew;
            }
            else
            {
                pA->CopyFrom(*MakeFile(step.strNew));
                pB->CopyFrom(*MakeFile(step.strNew));
            }
            m_index.Renamed(pA, strOld);
            break;
        }
        case Op::Remove:
        {
            CFileNode* pA = m_index.Find(step.strName);
            CFileNode* pB = plain.FindChildByName(step.strName);
            ASSERT_TRUE(pA && pB);
            EXPECT_TRUE(m_index.Remove(pA));
            EXPECT_TRUE(plain.RemoveChild(pB));
            break;
        }
        }
        ASSERT_EQ(Names(m_pIndexed.get()), Names(m_pPlain.get()));
        QStringList probes = Names(m_pIndexed.get());
        probes << step.strName << step.strNew << step.strName.toUpper() << step.strName.toLower();
        for (const QString& strProbe : probes)
            EXPECT_EQ(m_index.Find(strProbe), indexed.FindChildByName(strProbe))
                << strProbe.toStdString();
    }

    QStringList Current() const { return Names(m_pIndexed.get()); }

private:
    static int IndexOf(const FolderContents& contents, const CFileNode* pNode)
    {
        int nAt = 0;
        int nFound = -1;
        contents.m_children.ForEach(
            [&](CFileNode* pChild)
            {
                if (pChild == pNode)
                    nFound = nAt;
                ++nAt;
                return nFound < 0;
            });
        return nFound;
    }

    std::unique_ptr<CFileNode> m_pIndexed;
    std::unique_ptr<CFileNode> m_pPlain;
    CFolderNameIndex m_index;
};

struct Case
{
    const char* pszName;
    QStringList initial;
    std::vector<Step> steps;
};

void PrintTo(const Case& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

class FolderNameIndexTest : public ::testing::TestWithParam<Case>
{
};

// Dotless ı and i share the sort key "I" but are different names; the Kelvin sign K folds to k but
// sorts after every Latin letter.
const QString kDotless = QStringLiteral(u"\u0131.jpg");
const QString kKelvin = QStringLiteral(u"\u212A.jpg");

const Case kCases[] = {
    {"AddsInAnyOrderLandSortedAndDuplicatesAreTheExistingName",
     {},
     {{Op::Add, "c.jpg", ""},
      {Op::Add, "a.jpg", ""},
      {Op::Add, "B.JPG", ""},
      {Op::Add, "b.jpg", ""},
      {Op::Add, "_x.jpg", ""},
      {Op::Add, "A.JPG", ""},
      {Op::Add, "c.jpg", ""},
      {Op::Add, "a", ""}}},
    {"EqualSortKeysOfDifferentNames",
     {},
     {{Op::Add, "i.jpg", ""},
      {Op::Add, kDotless, ""},
      {Op::Add, "I.JPG", ""},
      {Op::Add, kDotless, ""},
      {Op::Remove, "i.jpg", ""},
      {Op::Add, "I.jpg", ""}}},
    {"TheChildTheWalkStopsAtIsADuplicateToo",
     {"k.jpg"},
     {{Op::Add, kKelvin, ""}, {Op::Add, "l.jpg", ""}, {Op::Add, kKelvin, ""}}},
    {"NamesDifferingInCaseFindTheFirstListed",
     {"a.jpg", "A.JPG", "b.jpg"},
     {{Op::Remove, "A.jpg", ""}, {Op::Add, "a.JPG", ""}, {Op::Remove, "a.jpg", ""}}},
    {"ADiscOrderListTakesEntriesWhereItsWalkPutsThem",
     {"b.jpg", "A.jpg", "a.JPG", "_x.jpg", "a_.jpg"},
     {{Op::Add, "a.jpg", ""},
      {Op::Add, "c.jpg", ""},
      {Op::Add, "0.jpg", ""},
      {Op::Remove, "a.jpg", ""},
      {Op::Add, "A.JPG", ""},
      {Op::Replace, "b.jpg", "B.JPG"}}},
    {"ReplaceInPlaceKeepsTheOrderWhenTheKeyStays",
     {"a.jpg", "b.jpg", "c.jpg"},
     {{Op::Replace, "b.jpg", "B.Jpg"}, {Op::Add, "bb.jpg", ""}, {Op::Add, "B.JPG", ""}}},
    {"ARenamePastItsNeighboursKeepsItsPlace",
     {"a.jpg", "b.jpg", "c.jpg"},
     {{Op::Rename, "a.jpg", "z.jpg"},
      {Op::Add, "d.jpg", ""},
      {Op::Add, "Z.JPG", ""},
      {Op::Remove, "b.jpg", ""}}},
    {"ARenameBetweenItsNeighbours",
     {"a.jpg", "c.jpg", "e.jpg"},
     {{Op::Rename, "c.jpg", "d.jpg"}, {Op::Add, "c.jpg", ""}, {Op::Add, "D.JPG", ""}}},
    {"ReplaceWithTheKelvinSignMovesTheKeyPastTheRest",
     {"a.jpg", "k.jpg", "m.jpg"},
     {{Op::Replace, "k.jpg", kKelvin}, {Op::Add, "n.jpg", ""}, {Op::Add, "K.JPG", ""}}},
};

TEST_P(FolderNameIndexTest, AgreesWithTheFoldersWalks)
{
    const Case& c = GetParam();
    Twins twins(c.initial);
    for (const Step& step : c.steps)
    {
        twins.Apply(step);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, FolderNameIndexTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// Long random runs over a few names in mixed case, from a sorted and from an unsorted start.
TEST(FolderNameIndexRandomTest, AgreesWithTheFoldersWalksThroughLongRuns)
{
    const QStringList stems = {"a", "B", "img_1", "IMG1", "\u0131", "i", "\u212A", "k", "_"};
    for (const QStringList& initial : {QStringList{}, QStringList{"b", "A", "_", "a1"}})
    {
        std::mt19937 random(7);
        Twins twins(initial);
        QStringList present = initial;
        auto pick = [&](const QStringList& from)
        { return from[std::uniform_int_distribution<qsizetype>(0, from.size() - 1)(random)]; };
        auto vary = [&](QString strName)
        {
            const int nCase = std::uniform_int_distribution<int>(0, 2)(random);
            return nCase == 0 ? strName : nCase == 1 ? strName.toUpper() : strName.toLower();
        };
        for (int n = 0; n < 2000; ++n)
        {
            const int nOp =
                present.isEmpty() ? 0 : std::uniform_int_distribution<int>(0, 5)(random);
            Step step{Op::Add, vary(pick(stems)) + QStringLiteral(".jpg"), QString()};
            if (nOp == 4 || nOp == 5)
            {
                step.strName = pick(present);
                step.op = nOp == 4 ? Op::Remove : Op::Replace;
                step.strNew = vary(step.strName);
            }
            twins.Apply(step);
            if (HasFatalFailure())
                return;
            present = twins.Current();
        }
    }
}

} // namespace

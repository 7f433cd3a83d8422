#include "CLibraryModel.h"

#include "CDiscReadDlg.h"
#include "os/ProfileFile.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <map>

namespace
{

QString DateText(const QDateTime& date)
{
    return date.isValid() ? QLocale().toString(date.toLocalTime().date(), QLocale::ShortFormat)
                          : QString();
}

QString SizeText(ULONGLONG nBytes)
{
    return QLocale().formattedDataSize(qint64(nBytes), 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

QString LIB_PHOTO_ROW::DiscsText() const
{
    QStringList labels;
    for (const LIB_PHOTO_PLACE& place : places)
    {
        if (!labels.contains(place.strLabel))
            labels << place.strLabel;
    }
    return labels.join(QStringLiteral(", "));
}

int CLibraryModel::CheckMonths(const QString& strProfilePath)
{
    const int nMonths =
        os::GetPrivateProfileInt(QStringLiteral("Library"), QStringLiteral("CheckMonths"),
                                 kDefaultCheckMonths, strProfilePath);
    return nMonths > 0 ? nMonths : kDefaultCheckMonths;
}

QDateTime CLibraryModel::CheckedBefore(const QDateTime& now, int nMonths)
{
    return now.toUTC().addMonths(-nMonths);
}

LIB_SEARCH CLibraryModel::MakeSearch(const QString& strName, std::optional<QDate> from,
                                     std::optional<QDate> to)
{
    LIB_SEARCH search;
    search.strName = strName.trimmed();
    if (from && to && *to < *from)
        std::swap(from, to);
    if (from)
        search.capturedFrom = from->startOfDay().toUTC();
    if (to)
        search.capturedTo = to->addDays(1).startOfDay().toUTC().addSecs(-1);
    return search;
}

void CLibraryModel::SetDiscs(std::vector<LIB_DISC_SUMMARY> discs)
{
    m_discs = std::move(discs);
    std::stable_partition(m_discs.begin(), m_discs.end(),
                          [](const LIB_DISC_SUMMARY& summary) { return !summary.disc.bErased; });
}

void CLibraryModel::SetAges(const std::vector<LIB_DISC_AGE>& ages)
{
    m_ages = ages;
}

const LIB_DISC_AGE* CLibraryModel::Age(const QString& strDiscId) const
{
    for (const LIB_DISC_AGE& age : m_ages)
    {
        if (age.strDiscId == strDiscId)
            return &age;
    }
    return nullptr;
}

QString CLibraryModel::Label(const QString& strDiscId) const
{
    for (const LIB_DISC_SUMMARY& summary : m_discs)
    {
        if (summary.disc.strDiscId == strDiscId)
            return summary.disc.strLabel;
    }
    return QString();
}

std::vector<LIB_DISC_ROW> CLibraryModel::DiscRows() const
{
    std::vector<LIB_DISC_ROW> rows;
    for (const LIB_DISC_SUMMARY& summary : m_discs)
    {
        const LIB_DISC& disc = summary.disc;
        LIB_DISC_ROW row;
        row.strDiscId = disc.strDiscId;
        row.strLabel = disc.strLabel;
        row.strMedium = disc.strMedium;
        QStringList dates;
        for (const LIB_SESSION& session : disc.sessions)
            dates << QStringLiteral("%1: %2").arg(session.nNumber).arg(DateText(session.date));
        row.strSessionDates = dates.join(QLatin1Char('\n'));
        if (!disc.sessions.empty())
        {
            row.strSessions = DateText(disc.sessions.back().date);
            if (disc.sessions.size() > 1)
                row.strSessions += QStringLiteral(" (%1)").arg(disc.sessions.size());
        }
        row.strFillBytes = SizeText(summary.nBytes);
        if (disc.nCapacity > 0)
        {
            row.strFill = QStringLiteral("%1%").arg(std::min<ULONGLONG>(
                100, (summary.nBytes * 100 + disc.nCapacity / 2) / disc.nCapacity));
            row.strFillBytes += QStringLiteral(" / ") + SizeText(disc.nCapacity);
        }
        if (disc.bErased)
        {
            row.strCheck = os::LoadResString(IDS_LIBRARY_ERASED);
        }
        else if (summary.bChecked)
        {
            row.strCheck = CheckText(summary.lastCheck);
            row.strChecked = DateText(summary.lastCheck.date);
        }
        else
        {
            row.strCheck = os::LoadResString(IDS_LIBRARY_NEVER_CHECKED);
        }
        if (const LIB_DISC_AGE* pAge = Age(disc.strDiscId); pAge && !disc.bErased)
        {
            QStringList why;
            if (pAge->bCheckDue)
                why << os::LoadResString(IDS_LIBRARY_CHECK_DUE);
            if (pAge->bSpeedFell)
                why << os::LoadResString(IDS_LIBRARY_SPEED_FELL);
            row.strAttention = why.join(QStringLiteral(", "));
            row.bAgeing = !why.isEmpty();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QString CLibraryModel::CheckText(const LIB_CHECK& check)
{
    QStringList problems;
    if (check.nChanged > 0)
        problems << CDiscReadDlg::FillText(IDS_LIBRARY_CHECK_CHANGED,
                                           {QString::number(check.nChanged)});
    if (check.nUnreadable > 0)
        problems << CDiscReadDlg::FillText(IDS_LIBRARY_CHECK_UNREADABLE,
                                           {QString::number(check.nUnreadable)});
    // A tree or a session lost with no file counted: the disc is in trouble all the same.
    if (problems.isEmpty() && (check.bDamaged || check.nLostSessions > 0))
        problems << os::LoadResString(IDS_CHECK_STATE_UNREADABLE);
    return problems.isEmpty() ? os::LoadResString(IDS_LIBRARY_CHECK_GOOD)
                              : problems.join(QStringLiteral(", "));
}

std::vector<LIB_CHECK_ROW> CLibraryModel::CheckRows(const std::vector<LIB_CHECK>& checks)
{
    std::vector<LIB_CHECK_ROW> rows;
    for (auto it = checks.rbegin(); it != checks.rend(); ++it)
    {
        const double dSpeed = it->MedianSpeed();
        rows.push_back(LIB_CHECK_ROW{
            DateText(it->date), CheckText(*it),
            dSpeed > 0
                ? CDiscReadDlg::FillText(IDS_LIBRARY_SPEED, {QLocale().toString(dSpeed, 'f', 1)})
                : QString()});
    }
    return rows;
}

void CLibraryModel::SetFound(const std::vector<LIB_FOUND>& found)
{
    m_photos.clear();
    std::map<std::pair<QString, ULONGLONG>, size_t> byContent;
    for (const LIB_FOUND& one : found)
    {
        const LIB_FILE& file = one.file;
        const QString strName = file.strPath.section(QLatin1Char('/'), -1);
        size_t nRow = m_photos.size();
        if (!file.strKey.isEmpty())
        {
            const auto [it, bNew] = byContent.try_emplace({file.strKey, file.nSize}, nRow);
            nRow = it->second;
        }
        if (nRow == m_photos.size())
        {
            LIB_PHOTO_ROW row;
            row.strName = strName;
            row.nSize = file.nSize;
            row.strKey = file.strKey;
            row.captured = file.captured;
            row.thumbnail = file.thumbnail;
            m_photos.push_back(std::move(row));
        }
        LIB_PHOTO_ROW& row = m_photos[nRow];
        if (row.thumbnail.isEmpty())
            row.thumbnail = file.thumbnail;
        row.places.push_back(LIB_PHOTO_PLACE{one.strDiscId, one.strLabel, file.strPath});
    }
}

LIB_RESTORE_PLAN CLibraryModel::PlanRestore(const std::vector<int>& chosen) const
{
    LIB_RESTORE_PLAN plan;
    std::vector<std::pair<QString, int>> counts; // disc, photos it holds, in first-named order
    for (const int nPhoto : chosen)
    {
        if (nPhoto < 0 || size_t(nPhoto) >= m_photos.size())
            continue;
        QStringList seen;
        for (const LIB_PHOTO_PLACE& place : m_photos[size_t(nPhoto)].places)
        {
            if (seen.contains(place.strDiscId))
                continue;
            seen << place.strDiscId;
            auto it =
                std::find_if(counts.begin(), counts.end(),
                             [&](const auto& count) { return count.first == place.strDiscId; });
            if (it == counts.end())
                counts.emplace_back(place.strDiscId, 1);
            else
                ++it->second;
        }
    }
    if (counts.empty())
        return plan;
    const auto best =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    plan.strDiscId = best->first;
    for (const int nPhoto : chosen)
    {
        if (nPhoto < 0 || size_t(nPhoto) >= m_photos.size())
            continue;
        const LIB_PHOTO_ROW& row = m_photos[size_t(nPhoto)];
        const auto place =
            std::find_if(row.places.begin(), row.places.end(),
                         [&](const LIB_PHOTO_PLACE& p) { return p.strDiscId == plan.strDiscId; });
        if (place == row.places.end())
        {
            ++plan.nOnOtherDiscs;
            continue;
        }
        if (plan.strLabel.isEmpty())
            plan.strLabel = place->strLabel;
        plan.items.push_back(RESTORE_ITEM{place->strPath, false});
    }
    return plan;
}

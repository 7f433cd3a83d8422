#include "DiscCheck.h"

#include <algorithm>

int DISC_CHECK_RESULT::Count(DiscFileState n) const
{
    return static_cast<int>(std::count_if(files.begin(), files.end(),
                                          [n](const DISC_CHECK_FILE& f) { return f.nState == n; }));
}

bool DISC_CHECK_RESULT::AllGood() const
{
    return Count(DiscFileState::Changed) == 0 && Count(DiscFileState::Unreadable) == 0;
}

CDiscCheck::CDiscCheck() = default;
CDiscCheck::~CDiscCheck() = default;

int CDiscCheck::Run(brenix::BX_DEVICE_TYPE, const std::atomic_bool&, Progress)
{
    m_result = DISC_CHECK_RESULT();
    return brenix::BX_ERR_NOT_INITIALIZED;
}

const DISC_CHECK_RESULT& CDiscCheck::GetResult() const
{
    return m_result;
}

QString FormatDiscCheckReport(const DISC_CHECK_RESULT&)
{
    return QString();
}

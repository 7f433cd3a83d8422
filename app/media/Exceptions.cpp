/*
 * Constructors that pass the text to CException, which keeps it both as a QString and as UTF-8
 * bytes.
 */
#include "Exceptions.h"

#include <utility>

// The UTF-8 copy is made from the member because the parameter has been moved from by then.
CException::CException(QString strMessage)
    : m_strMessage(std::move(strMessage)), m_strWhat(m_strMessage.toUtf8())
{
}

CException::~CException() = default;

const char* CException::what() const noexcept
{
    return m_strWhat.constData();
}

CInvalidArgException::CInvalidArgException(const QString& strMessage) : CException(strMessage) {}

CFileException::CFileException(Cause nCause, QString strFileName, const QString& strMessage)
    : CException(strMessage), m_cause(nCause), m_strFileName(std::move(strFileName))
{
}

CArchiveException::CArchiveException(Cause nCause, const QString& strMessage)
    : CException(strMessage), m_cause(nCause)
{
}

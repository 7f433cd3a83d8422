#pragma once
// The class library's exceptions: thrown by the archive and the object lists, caught by their
// callers. Every one carries a cause and a text for diagnostics.

#include <QByteArray>
#include <QString>

#include <exception>

class CException : public std::exception
{
public:
    explicit CException(QString strMessage);
    ~CException() override;

    const char* what() const noexcept override;
    const QString& GetErrorMessage() const { return m_strMessage; }

private:
    QString m_strMessage;
    QByteArray m_strWhat; // UTF-8 copy that what() can hand out
};

// A null list position or an empty list given to an operation that needs an element.
class CInvalidArgException : public CException
{
public:
    explicit CInvalidArgException(const QString& strMessage);
};

class CFileException : public CException
{
public:
    enum Cause
    {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    CFileException(Cause nCause, QString strFileName, const QString& strMessage);

    Cause m_cause;
    QString m_strFileName;
};

class CArchiveException : public CException
{
public:
    enum Cause
    {
        none,
        genericException,
        readOnly,  // written to an archive opened for loading
        endOfFile, // the data ended inside a value
        writeOnly, // read from an archive opened for storing
        badIndex,
        badClass,
        badSchema,
        badFormat // a value no archive of this format holds
    };

    CArchiveException(Cause nCause, const QString& strMessage);

    Cause m_cause;
};

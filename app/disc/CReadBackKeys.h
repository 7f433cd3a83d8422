#pragma once
// The MD5 of every file the verification reads back, taken on worker threads while the
// verification goes on comparing the next pieces: one file's pieces go to one worker in order,
// several files are hashed at once. The pieces are buffers of a fixed pool, so nothing is copied
// or allocated per piece; the verification waits for a free piece when all are being hashed.
//
// Used from one thread (the verification's); the workers only hash and give pieces back.

#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CReadBackKeys
{
public:
    // nPieces buffers of nPieceBytes each (page-aligned); nWorkers hashing threads (at least 1).
    CReadBackKeys(size_t nPieceBytes, int nPieces, int nWorkers);
    // Stops the workers; whatever was not hashed yet is dropped.
    ~CReadBackKeys();
    CReadBackKeys(const CReadBackKeys&) = delete;
    CReadBackKeys& operator=(const CReadBackKeys&) = delete;

    // False when the buffers could not be had.
    bool IsValid() const { return m_pPool != nullptr; }
    size_t PieceBytes() const { return m_nPieceBytes; }

    // Starts a new run: nothing pending, no failure.
    void Reset();
    // Starts the next file, whose bytes must give strKey (32 lower-case hex digits). Returns its
    // number in this run.
    int BeginFile(const QString& strKey);
    // A free piece; waits while every piece is being hashed.
    char* TakePiece();
    // The first nBytes of pPiece are the next bytes of the current file; the piece comes back
    // to the pool once hashed.
    void AddPiece(char* pPiece, size_t nBytes);
    // A piece taken but not handed on.
    void ReturnPiece(char* pPiece);
    // The current file has all its bytes.
    void EndFile();
    // Waits until every file ended so far is hashed. The number of the first of them whose
    // bytes did not give their key, or -1. A file begun but not ended is dropped.
    int Finish();

private:
    // File numbers: none, and on an end item the file that was dropped half way.
    static constexpr int kNoFile = -1;
    static constexpr int kDroppedFile = -2;

    struct Item
    {
        int nFile = kNoFile; // BeginFile: the file's number
        QString strKey;      // BeginFile: the key it must give
        char* pPiece = nullptr;
        size_t nBytes = 0;
        bool bEnd = false; // EndFile
    };
    struct Worker
    {
        std::deque<Item> queue;
        int nPending = 0;               // pieces queued
        std::condition_variable cvWork; // items queued, or stopping
        std::thread thread;
    };
    struct PoolDeleter
    {
        size_t nBytes;
        void operator()(char* p) const;
    };

    void Work(Worker& worker);
    void Push(Item item);

    const size_t m_nPieceBytes;
    const size_t m_nRefill; // pieces back before a waiting TakePiece is woken
    std::unique_ptr<char, PoolDeleter> m_pPool;
    std::vector<std::unique_ptr<Worker>> m_workers;

    std::mutex m_mutex;
    std::condition_variable m_cvPiece; // a piece came back, or a file was hashed
    std::vector<char*> m_free;
    bool m_bWantPieces = false; // TakePiece waits for m_nRefill pieces
    bool m_bStop = false;
    int m_nFiles = 0;             // files begun in this run
    int m_nOpen = 0;              // files ended but not hashed yet
    int m_nFirstBad = kNoFile;    // first file whose key differs
    Worker* m_pCurrent = nullptr; // worker of the file being read
    int m_nCurrent = kNoFile;
};

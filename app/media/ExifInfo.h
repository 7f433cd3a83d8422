#pragma once
// What the EXIF reader finds in a JPEG file. Plain data, zeroed before each read; the character
// arrays hold 8-bit text copied with a length limit, terminated only by the zeroing.

#include "os/WinTypes.h"

struct ExifInfo
{
    char szVersion[5] = {};
    char szMake[32] = {};
    char szModel[40] = {};
    char szDateTime[20] = {}; // "YYYY:MM:DD hh:mm:ss"
    INT nHeight = 0;
    INT nWidth = 0;
    INT nOrientation = 0; // 1 to 8, 0 when absent or invalid
    INT bColor = 0;
    INT nProcess = 0; // start-of-frame marker, 0xC0 to 0xCF
    INT bFlash = 0;
    float fFocalLength = 0;
    float fExposureTime = 0;
    float fAperture = 0;
    float fDistance = 0;
    float fSensorWidth = 0;
    float fExposureBias = 0;
    INT nLightSource = 0;
    INT nMeteringMode = 0;
    INT nExposureProgram = 0;
    INT nIso = 0;
    INT nCompression = 0;
    float fFocalPlaneXRes = 0;
    float fFocalPlaneYRes = 0;
    float fFocalPlaneUnit = 0;
    float fXRes = 0;
    float fYRes = 0;
    float fResUnit = 0;
    float fBrightness = 0;
    char szComment[1000] = {};
    // Points into the reader's copy of the EXIF segment: valid only while that reader lives.
    const BYTE* pThumbnail = nullptr;
    UINT nThumbnailSize = 0;
    bool bHasExif = false;
};

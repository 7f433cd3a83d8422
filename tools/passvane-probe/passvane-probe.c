/* passvane-probe: loads libpassvane.so the way a disc-writing engine does, lists the optical
   drives and sends INQUIRY to each through the exports.
     passvane-probe [LIBRARY]   default: libpassvane.so beside this program, else the search path
   Exit status 0 when the library loaded (with or without drives), 1 when it did not. */

#define _GNU_SOURCE
#include "ZelAspi.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

// Entry points filled in by LookUp. They point into the loaded library and must not be called
// after dlclose.
typedef struct PASSVANE_EXPORTS
{
    PFN_ZEL_GetASPI32SupportInfo pfnGetSupportInfo;
    PFN_ZEL_SendASPI32Command pfnSendCommand;
    PFN_ZEL_GetMaximumTransferLength pfnGetMaxTransfer;
} PASSVANE_EXPORTS;

// A library named by the user is tried alone, with no fallback, so the probe cannot quietly report
// on a different one. NULL means the default search: beside the program first, then the loader's
// search path. A NULL result leaves the reason in dlerror for main.
static void* OpenLibrary(const char* pszGiven)
{
    if (pszGiven)
        return dlopen(pszGiven, RTLD_NOW | RTLD_LOCAL);
    char szPath[PATH_MAX];
    // readlink does not terminate the string, so one byte is held back for the terminator added
    // below.
    ssize_t nLength = readlink("/proc/self/exe", szPath, sizeof(szPath) - 1);
    if (nLength > 0)
    {
        szPath[nLength] = '\0';
        char* pszSlash = strrchr(szPath, '/');
        const char* pszName = "libpassvane.so";
        // Makes sure the name and its terminator fit after the slash. For /opt/x/passvane-probe
        // the name starts at index 7 and has 14 characters, so 21 is compared with the buffer
        // size.
        if (pszSlash && (size_t)(pszSlash + 1 - szPath) + strlen(pszName) < sizeof(szPath))
        {
            strcpy(pszSlash + 1, pszName);
            void* pLibrary = dlopen(szPath, RTLD_NOW | RTLD_LOCAL);
            if (pLibrary)
                return pLibrary;
        }
    }
    // Without a slash in the name, dlopen goes through the loader's search path.
    return dlopen("libpassvane.so", RTLD_NOW | RTLD_LOCAL);
}

/* dlsym hands back an object pointer; POSIX guarantees it converts to a function pointer. */
static int LookUp(void* pLibrary, const char* pszName, void* pFunction, size_t nSize)
{
    void* pSymbol = dlsym(pLibrary, pszName);
    if (!pSymbol)
    {
        fprintf(stderr, "passvane-probe: %s is not exported\n", pszName);
        return 0;
    }
    // Copies the pointer's bytes, because ISO C defines no direct cast from an object pointer to a
    // function pointer. pFunction must be the address of a function pointer of nSize bytes.
    memcpy(pFunction, &pSymbol, nSize);
    return 1;
}

/* Copies a space-padded INQUIRY field, trimmed, with unprintable bytes shown as '.'. */
static void FieldText(const uint8_t* pField, size_t nLength, char* pszText)
{
    // Padding is removed from the end only, so "ABC     " becomes "ABC" and a blank field becomes
    // an empty string. The caller's buffer needs nLength + 1 bytes.
    while (nLength > 0 && (pField[nLength - 1] == ' ' || pField[nLength - 1] == '\0'))
        --nLength;
    for (size_t i = 0; i < nLength; ++i)
        pszText[i] = pField[i] >= 0x20 && pField[i] < 0x7F ? (char)pField[i] : '.';
    pszText[nLength] = '\0';
}

/* Returns 1 when a drive has this letter. */
static int ProbeDrive(const PASSVANE_EXPORTS* pExports, uint8_t chLetter)
{
    uint8_t abData[96];
    SRB_ExecSCSICmd srb;
    memset(&srb, 0, sizeof(srb));
    memset(abData, 0, sizeof(abData));
    srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
    // The drive is addressed by its letter, as the character code itself, in the host adapter
    // field.
    srb.SRB_HaId = chLetter;
    srb.SRB_Flags = SRB_DIR_IN;
    srb.SRB_BufLen = sizeof(abData);
    srb.SRB_BufPointer = abData;
    srb.SRB_SenseLen = SENSE_LEN;
    srb.SRB_CDBLen = 6;
    srb.CDBByte[0] = 0x12; // INQUIRY
    // Byte 4 of the INQUIRY command is the allocation length. It is a single byte, which the
    // 96-byte buffer fits, and it must agree with SRB_BufLen. The remaining command bytes stay
    // zero from the memset.
    srb.CDBByte[4] = sizeof(abData);

    uint32_t nStatus = pExports->pfnSendCommand(&srb);
    if (nStatus == SS_NO_DEVICE)
        return 0;
    // A drive that answers with an error still exists, so it returns 1 and is counted. Otherwise
    // main would report it as a drive without a letter.
    if (nStatus != SS_COMP)
    {
        // In fixed-format sense data, byte 2 holds the sense key, byte 12 the additional sense
        // code and byte 13 its qualifier.
        printf("%c:  INQUIRY failed: status 0x%02X, sense %02X/%02X/%02X\n", chLetter,
               (unsigned)nStatus, srb.SenseArea[2], srb.SenseArea[12], srb.SenseArea[13]);
        return 1;
    }
    char szVendor[9];
    char szProduct[17];
    char szRevision[5];
    // Standard INQUIRY data holds the vendor in bytes 8 to 15, the product in 16 to 31 and the
    // revision in 32 to 35. Each text buffer is one byte longer than its field for the terminator.
    FieldText(abData + 8, 8, szVendor);
    FieldText(abData + 16, 16, szProduct);
    FieldText(abData + 32, 4, szRevision);
    printf("%c:  vendor \"%s\"  product \"%s\"  revision \"%s\"  max transfer %u bytes\n", chLetter,
           szVendor, szProduct, szRevision, (unsigned)pExports->pfnGetMaxTransfer(chLetter));
    return 1;
}

int main(int argc, char** argv)
{
    void* pLibrary = OpenLibrary(argc > 1 ? argv[1] : NULL);
    if (!pLibrary)
    {
        // dlerror describes the latest failure, so after the default search it speaks of the
        // search path and not of the copy beside the program.
        fprintf(stderr, "passvane-probe: cannot load libpassvane.so: %s\n", dlerror());
        return 1;
    }
    PASSVANE_EXPORTS exports;
    // All three exports are required, and the first one missing ends the lookup after LookUp has
    // named it.
    if (!LookUp(pLibrary, "ZEL_GetASPI32SupportInfo", &exports.pfnGetSupportInfo,
                sizeof(exports.pfnGetSupportInfo)) ||
        !LookUp(pLibrary, "ZEL_SendASPI32Command", &exports.pfnSendCommand,
                sizeof(exports.pfnSendCommand)) ||
        !LookUp(pLibrary, "ZEL_GetMaximumTransferLength", &exports.pfnGetMaxTransfer,
                sizeof(exports.pfnGetMaxTransfer)))
    {
        dlclose(pLibrary);
        return 1;
    }

    SRB_HAInquiry inquiry;
    // Zeroed first, so an identifier the library leaves untouched prints as an empty string.
    memset(&inquiry, 0, sizeof(inquiry));
    inquiry.SRB_Cmd = SC_HA_INQUIRY;
    exports.pfnSendCommand(&inquiry);
    char szIdentifier[17];
    FieldText(inquiry.HA_Identifier, sizeof(inquiry.HA_Identifier), szIdentifier);

    uint32_t nSupport = exports.pfnGetSupportInfo();
    // The low byte of the support information is the number of drives: 0x0102 would mean two.
    unsigned nCount = nSupport & 0xFF;
    printf("%s: %u optical drive%s\n", szIdentifier, nCount, nCount == 1 ? "" : "s");
    if (nCount == 0)
    {
        printf("No optical drives found.\n");
        dlclose(pLibrary);
        return 0;
    }

    unsigned nFound = 0;
    // Stops as soon as every counted drive has been found, so the remaining letters are not
    // probed.
    for (uint8_t chLetter = 'A'; chLetter <= 'Z' && nFound < nCount; ++chLetter)
        nFound += (unsigned)ProbeDrive(&exports, chLetter);
    // Drives that were counted but answered to no letter: with a count of 3 and two letters found,
    // the message speaks of 1 drive.
    if (nFound < nCount)
        printf("%u drive%s without a drive letter (beyond /dev/sr22)\n", nCount - nFound,
               nCount - nFound == 1 ? "" : "s");
    dlclose(pLibrary);
    return 0;
}

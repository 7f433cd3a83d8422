// res-gen: turns the resource layout and one language's texts into the source of that language's
// resource module, or the layout into the header of every resource id.
//
//   res-gen module LAYOUT TEXTS ENGLISH_TEXTS OUTPUT.cpp
//   res-gen header LAYOUT ENGLISH_TEXTS OUTPUT.h
//
// Any fault (a text missing, empty, unknown, or with other format conversions or accelerators
// than English) is printed and ends with exit code 1, so a broken module never gets built.

#include "CResLayout.h"
#include "CResTexts.h"
#include "ResCheck.h"
#include "ResWriter.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{

int Usage()
{
    std::cerr << "usage: res-gen module LAYOUT TEXTS ENGLISH_TEXTS OUTPUT.cpp\n"
                 "       res-gen header LAYOUT ENGLISH_TEXTS OUTPUT.h\n";
    return 2;
}

int Fail(const std::string& strError)
{
    std::cerr << strError << "\n";
    return 1;
}

bool Report(const std::vector<std::string>& errors)
{
    for (const std::string& strError : errors)
        std::cerr << strError << "\n";
    return errors.empty();
}

// Written beside the target and renamed over it, so an interrupted build leaves no half file.
bool WriteFile(const std::string& strPath, const std::string& strContent)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path(strPath);
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), error);
    const std::string strTemp = strPath + ".tmp";
    {
        std::ofstream out(strTemp, std::ios::binary | std::ios::trunc);
        out << strContent;
        if (!out.flush())
        {
            std::cerr << strTemp << ": cannot be written\n";
            return false;
        }
    }
    fs::rename(strTemp, path, error);
    if (error)
    {
        std::cerr << strPath << ": " << error.message() << "\n";
        return false;
    }
    return true;
}

bool LoadEnglish(const resgen::CResLayout& layout, const std::string& strPath,
                 resgen::CResTexts& english)
{
    std::string strError;
    if (!english.Load(strPath, strError))
    {
        Fail(strError);
        return false;
    }
    return Report(resgen::CheckTexts(layout, english, english));
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    const bool bModule = args[0] == "module" && args.size() == 5;
    const bool bHeader = args[0] == "header" && args.size() == 4;
    if (!bModule && !bHeader)
        return Usage();

    resgen::CResLayout layout;
    std::string strError;
    if (!layout.Load(args[1], strError))
        return Fail(strError);

    resgen::CResTexts english;
    if (!LoadEnglish(layout, bModule ? args[3] : args[2], english))
        return 1;

    if (bHeader)
        return WriteFile(args[3], resgen::IdsHeader(layout, english)) ? 0 : 1;

    resgen::CResTexts texts;
    if (!texts.Load(args[2], strError))
        return Fail(strError);
    const std::string strStem = std::filesystem::path(args[2]).stem().string();
    if (texts.Language() != strStem)
        return Fail(args[2] + ": @language " + texts.Language() + " does not match the file");
    if (!Report(resgen::CheckTexts(layout, texts, english)))
        return 1;
    return WriteFile(args[4], resgen::ModuleSource(layout, texts)) ? 0 : 1;
}

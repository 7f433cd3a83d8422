/* lumarch-rename-helper OLD NEW
 *
 * Renames the file OLD to NEW for Lumarch when its own rename was refused for lack of rights;
 * the program runs it through pkexec with an argument vector, never a shell.
 *
 * Both paths must be absolute, and NEW must stay in OLD's folder: the helper renames a file in
 * place, it does not move files around the system. An existing NEW is never replaced.
 *
 * Exit codes: 0 renamed; 1 NEW exists; 2 OLD is missing; 3 failed (bad arguments included).
 */

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

enum
{
    RENAME_OK = 0,
    RENAME_EXISTS = 1,
    RENAME_MISSING = 2,
    RENAME_FAILED = 3
};

/* Length of the folder part of path: up to and including its last '/'. */
static size_t FolderLength(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash ? (size_t)(slash - path) + 1 : 0;
}

/* A plain name after the folder: not empty, not "." or "..". */
static int HasPlainName(const char* path)
{
    const char* name = path + FolderLength(path);
    return name[0] != '\0' && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: lumarch-rename-helper OLD NEW\n");
        return RENAME_FAILED;
    }
    const char* old_path = argv[1];
    const char* new_path = argv[2];
    if (old_path[0] != '/' || new_path[0] != '/')
    {
        fprintf(stderr, "lumarch-rename-helper: paths must be absolute\n");
        return RENAME_FAILED;
    }
    const size_t folder = FolderLength(old_path);
    if (!HasPlainName(old_path) || !HasPlainName(new_path) || FolderLength(new_path) != folder ||
        strncmp(old_path, new_path, folder) != 0 || strstr(old_path, "/../") ||
        strstr(old_path, "/./"))
    {
        fprintf(stderr, "lumarch-rename-helper: the new name must stay in the file's folder\n");
        return RENAME_FAILED;
    }
    struct stat st;
    if (lstat(old_path, &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? RENAME_MISSING : RENAME_FAILED;
    if (renameat2(AT_FDCWD, old_path, AT_FDCWD, new_path, RENAME_NOREPLACE) == 0)
        return RENAME_OK;
    switch (errno)
    {
    case EEXIST:
        return RENAME_EXISTS;
    case ENOENT:
        return RENAME_MISSING;
    default:
        fprintf(stderr, "lumarch-rename-helper: %s\n", strerror(errno));
        return RENAME_FAILED;
    }
}

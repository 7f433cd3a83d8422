/*
 * Starts an external program straight from an argument list and waits for it, turning a failed
 * start, a failed wait or an abnormal end into -1.
 */
#include "AnchorTool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

int RunAnchorTool(const std::vector<std::string>& args, const std::string& strStdout)
{
    if (args.empty())
        return -1;
    // These pointers refer to the strings in args, which outlive the child; posix_spawnp needs the
    // closing null to find the end.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, strStdout.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int nStatus = 0;
    // The wait is reached only after a successful start, so pid is valid there; a child killed by
    // a signal fails WIFEXITED.
    const bool bRan = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                      ::waitpid(pid, &nStatus, 0) == pid && WIFEXITED(nStatus);
    posix_spawn_file_actions_destroy(&actions);
    return bRan ? WEXITSTATUS(nStatus) : -1;
}

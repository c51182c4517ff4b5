// One test of this program again, in a child process with its own environment.
#include "tests/support/ChildProcess.h"

#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pmtest {

ChildRun runTestInChild(const std::string& test, const std::vector<std::string>& set,
                        const std::vector<std::string>& unset)
{
    ChildRun run;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v(*e);
        bool drop = false;
        for (const std::string& name : unset)
            drop = drop || v.rfind(name + "=", 0) == 0;
        for (const std::string& entry : set)
            drop = drop || v.rfind(entry.substr(0, entry.find('=') + 1), 0) == 0;
        if (!drop)
            env.push_back(v);
    }
    env.insert(env.end(), set.begin(), set.end());
    std::vector<char*> envp;
    for (std::string& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    std::string self = "/proc/self/exe", all = "--gtest_also_run_disabled_tests", filter = "--gtest_filter=" + test;
    char* argv[] = {self.data(), all.data(), filter.data(), nullptr};
    ScratchDir dir;
    const std::string log = dir.file("child.log");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return run;
    run.output = ScratchDir::read(log);
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    if (!run.exited)
        run.output += "\n(ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    return run;
}

} // namespace pmtest

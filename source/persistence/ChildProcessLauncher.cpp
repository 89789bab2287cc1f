#include "ChildProcessLauncher.h"

#include <juce_events/juce_events.h>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <chrono>
 #include <condition_variable>
 #include <csignal>
 #include <fcntl.h>
 #include <mutex>
 #include <optional>
 #include <spawn.h>
 #include <string>
 #include <sys/wait.h>
 #include <thread>
 #include <vector>

extern char** environ;
#endif

namespace quenmara
{
namespace
{
    void tellOnMessageThread (LaunchCallback onOutcome, LaunchOutcome outcome)
    {
        if (onOutcome)
            juce::MessageManager::callAsync ([onOutcome = std::move (onOutcome), outcome] { onOutcome (outcome); });
    }

#if ! JUCE_WINDOWS
    using Clock = std::chrono::steady_clock;

    // Waits for every child started here. One thread for all of them, started with the
    // first; it looks in often while a child may still answer and seldom once all that
    // are left have started and run on (a browser kept open for hours).
    class Reaper
    {
    public:
        static Reaper& instance()
        {
            static Reaper reaper;
            return reaper;
        }

        void watch (pid_t pid, int patienceMs, LaunchCallback onOutcome)
        {
            {
                const std::scoped_lock guard (mutex);
                children.push_back ({ pid, Clock::now() + std::chrono::milliseconds (patienceMs), std::move (onOutcome) });
                if (! thread.joinable())
                    thread = std::thread ([this] { run(); });
            }
            wake.notify_one();
        }

        // Joined before the module is unloaded: the thread must not outlive its code.
        // A child still running then is left to the host process.
        ~Reaper()
        {
            {
                const std::scoped_lock guard (mutex);
                stopping = true;
            }
            wake.notify_one();
            if (thread.joinable())
                thread.join();
        }

    private:
        struct Child
        {
            pid_t pid;
            Clock::time_point patienceEnds;
            LaunchCallback onOutcome; // empty once told
            bool told = false;
        };

        static constexpr auto answerPoll = std::chrono::milliseconds (20);
        static constexpr auto lingerPoll = std::chrono::seconds (1);

        void run()
        {
            std::unique_lock guard (mutex);
            while (! stopping)
            {
                if (children.empty())
                {
                    wake.wait (guard, [this] { return stopping || ! children.empty(); });
                    continue;
                }

                std::vector<std::pair<LaunchCallback, LaunchOutcome>> answers;
                const auto now = Clock::now();
                auto anyAwaitingAnswer = false;

                for (auto it = children.begin(); it != children.end();)
                {
                    const auto outcome = look (*it, now);
                    if (outcome.has_value() && ! it->told)
                    {
                        answers.emplace_back (std::move (it->onOutcome), *outcome);
                        it->told = true;
                    }

                    if (it->pid <= 0)
                    {
                        it = children.erase (it);
                        continue;
                    }

                    anyAwaitingAnswer = anyAwaitingAnswer || ! it->told;
                    ++it;
                }

                guard.unlock();
                for (auto& [callback, outcome] : answers)
                    tellOnMessageThread (std::move (callback), outcome);
                guard.lock();

                if (! children.empty() && ! stopping)
                    wake.wait_for (guard, anyAwaitingAnswer ? Clock::duration (answerPoll) : Clock::duration (lingerPoll));
            }
        }

        // The outcome once known; marks a child that is gone by setting its pid to 0.
        static std::optional<LaunchOutcome> look (Child& child, Clock::time_point now)
        {
            int status = 0;
            const auto result = ::waitpid (child.pid, &status, WNOHANG);

            if (result == child.pid)
            {
                child.pid = 0;
                return WIFEXITED (status) && WEXITSTATUS (status) == 0 ? LaunchOutcome::started : LaunchOutcome::failed;
            }

            if (result < 0 && errno != EINTR)
            {
                // Reaped by someone else: a host that ignores SIGCHLD, or one that waits
                // for every child of its own. The status is lost; it did start.
                child.pid = 0;
                return LaunchOutcome::started;
            }

            if (now >= child.patienceEnds)
                return LaunchOutcome::started;

            return std::nullopt;
        }

        std::mutex mutex;
        std::condition_variable wake;
        std::vector<Child> children;
        bool stopping = false;
        std::thread thread;
    };

    // The parts of a posix_spawn call, released whatever happens.
    struct SpawnSetup
    {
        SpawnSetup()
        {
            posix_spawn_file_actions_init (&actions);
            posix_spawnattr_init (&attributes);

            // Nothing to read: the host's terminal, if any, is not the child's.
            posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
           #if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
            // The host's audio devices, sockets and files are none of the child's business.
            posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);
           #endif

            // A host that blocks or ignores signals (SIGPIPE, SIGCHLD) would otherwise
            // pass that on to the browser it starts.
            sigset_t none, all;
            sigemptyset (&none);
            sigfillset (&all);
            posix_spawnattr_setsigmask (&attributes, &none);
            posix_spawnattr_setsigdefault (&attributes, &all);

            short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
           #ifdef POSIX_SPAWN_SETSID
            // Closing the host's terminal, or Ctrl-C in it, must not close the browser.
            flags |= POSIX_SPAWN_SETSID;
           #endif
            posix_spawnattr_setflags (&attributes, flags);
        }

        ~SpawnSetup()
        {
            posix_spawnattr_destroy (&attributes);
            posix_spawn_file_actions_destroy (&actions);
        }

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;

        JUCE_DECLARE_NON_COPYABLE (SpawnSetup)
    };
#endif
} // namespace

#if ! JUCE_WINDOWS
void launchChildProcess (const juce::StringArray& command, LaunchCallback onOutcome, int patienceMs)
{
    if (command.isEmpty())
    {
        tellOnMessageThread (std::move (onOutcome), LaunchOutcome::failed);
        return;
    }

    std::vector<std::string> arguments;
    for (const auto& argument : command)
        arguments.emplace_back (argument.toStdString());

    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    // No shell: a path or address is one argument whatever characters it holds.
    // glibc reports a program that cannot be run (not found, not executable) here.
    const SpawnSetup setup;
    pid_t pid = 0;
    if (posix_spawnp (&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ) != 0)
    {
        tellOnMessageThread (std::move (onOutcome), LaunchOutcome::failed);
        return;
    }

    Reaper::instance().watch (pid, patienceMs, std::move (onOutcome));
}
#endif

void openWithDesktop (const juce::String& fileOrAddress, LaunchCallback onOutcome)
{
#if JUCE_LINUX || JUCE_BSD
    launchChildProcess ({ "xdg-open", fileOrAddress }, std::move (onOutcome));
#else
    // Elsewhere JUCE asks the system itself, with no child process and a real answer.
    const auto opened = juce::Process::openDocument (fileOrAddress, {});
    tellOnMessageThread (std::move (onOutcome), opened ? LaunchOutcome::started : LaunchOutcome::failed);
#endif
}
} // namespace quenmara

/*
 * Runs outside programs and captures what they print, and reads and replaces whole files. A run
 * sends the child's output to a log in a scratch folder, waits for the child, and reads the log
 * back before the folder goes at the end of the scope. A child's non-zero exit is just reported in
 * the result; the checked variant turns it into an Error.
 */
#include "bake/process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace bake {

RunResult Run(const std::vector<std::string>& argv) {
    if (argv.empty())
        throw Error("bake: no program to run");
    TempDir scratch;
    const fs::path log = scratch / "output.log";

    // Built before the fork, because allocating memory in the child is not async-signal-safe. The
    // pointers borrow argv's strings.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0)
        throw Error("bake: cannot open " + log.string() + ": " + std::strerror(errno));

    const pid_t pid = fork();
    if (pid < 0) {
        close(out);
        close(in);
        throw Error("bake: fork failed: " + std::string(std::strerror(errno)));
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        dup2(in, STDIN_FILENO);
        // Both streams share one file offset, so their output interleaves instead of overwriting.
        // The copies made by dup2 survive exec, while the O_CLOEXEC originals close.
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execvp(args[0], args.data());
        static const char kFailed[] = "bake: cannot start the program\n";
        [[maybe_unused]] auto n = write(STDERR_FILENO, kFailed, sizeof kFailed - 1);
        // Reached only when execvp fails; the parent sees an ordinary exit with code 127. _exit
        // skips the exit handlers and stdio buffers inherited from the parent.
        _exit(127);
    }
    close(out);
    close(in);

    int status = 0;
    // A signal can interrupt the wait while the child is still running, so EINTR means try again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw Error("bake: waitpid failed: " + std::string(std::strerror(errno)));
    }
    RunResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = ReadFile(log);
    return result;
}

RunResult RunChecked(const std::vector<std::string>& argv, const fs::path& about) {
    RunResult r = Run(argv);
    if (r.exitCode != 0) {
        std::ostringstream msg;
        msg << about.string() << ": " << argv[0] << " failed (exit " << r.exitCode << ")";
        if (!r.output.empty())
            msg << ":\n" << r.output;
        throw Error(msg.str());
    }
    return r;
}

TempDir::TempDir() {
    // mkdtemp replaces the X's in place, so it needs a writable buffer, which then holds the real
    // name.
    std::string pattern = (fs::temp_directory_path() / "bake-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw Error("bake: cannot make a temporary folder: " + std::string(std::strerror(errno)));
    path_ = pattern;
}

TempDir::~TempDir() {
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor that may run during unwinding.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw Error(file.string() + ": cannot read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFileAtomically(const fs::path& file, const std::string& bytes) {
    fs::path part = file;
    part += ".part";
    {
        // The inner scope closes the stream, flushing it, before the rename.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw Error(file.string() + ": cannot write");
    }
    fs::rename(part, file);
}

// The source stays where it is, which Mirror relies on. The copy may cross file systems; the
// rename stays within one folder.
void InstallFile(const fs::path& from, const fs::path& to) {
    fs::path part = to;
    part += ".part";
    fs::copy_file(from, part, fs::copy_options::overwrite_existing);
    fs::rename(part, to);
}

} // namespace bake

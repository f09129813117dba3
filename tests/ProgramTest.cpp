// The game and the simulator as programs, attacked through each channel
// they take input from or give output to: scripts and recordings, the files
// they write, the profile, documents, and the limits they start under. Each
// case runs a shell snippet in a folder of its own, which is also its home,
// configuration and runtime folder, and the game under Qt's offscreen
// platform unless the case starts a display of its own.

#include "Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// What every snippet can use besides $GAME and $SIM.
constexpr const char* kPrelude = R"sh(
set -u
export HOME="$PWD" XDG_CONFIG_HOME="$PWD/config" XDG_RUNTIME_DIR="$PWD/runtime" QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS ZELVORA_TRACE
mkdir -p -m 700 runtime
PROFILE="$XDG_CONFIG_HOME/Local AppWizard-Generated Applications/Zelvora.ini"
# A name that would retitle the terminal and clear it.
ESCAPES=$(printf '\033]0;OWNED\007\033[2J')
: >doc.zel
# Holds until the shell condition is true, for 20 seconds at most.
wait_until() {
    n=0
    until eval "$1"; do
        n=$((n + 1))
        [ "$n" -lt 400 ] || { echo "this never came: $1" >&2; return 1; }
        sleep 0.05
    done
}
# What the snippet started in the background ends with it, whatever
# becomes of the snippet.
STARTED=
started() { STARTED="$STARTED $1"; }
trap 'for pid in $STARTED; do kill -KILL "$pid" 2>/dev/null; done' EXIT
# The game in the background, its messages in game.log. It plays once its
# first step has traced the enemies it made.
start_game() { ZELVORA_TRACE=1 "$GAME" "$@" 2>game.log & GAME_PID=$!; started $GAME_PID; }
playing() { wait_until 'grep -q "new enemy!" game.log'; }
# The game recording under a file size limit of 512 bytes, without the
# trace, whose lines would fill the log up to the limit too and leave no
# room for the messages; it plays once the recording has stopped there.
start_limited_game() {
    (ulimit -f 1; exec "$GAME" --record game.zrec "$@" 2>game.log) & GAME_PID=$!; started $GAME_PID
    wait_until 'grep -q "recording stopped" game.log'
}
# The game's status once it has ended, within SECONDS; 124 when it has not.
finish_within() {
    n=0
    while kill -0 "$GAME_PID" 2>/dev/null; do
        n=$((n + 1))
        if [ "$n" -ge $(($1 * 20)) ]; then
            kill -9 "$GAME_PID"
            wait "$GAME_PID"
            echo "the game had not ended $1 s later" >&2
            return 124
        fi
        sleep 0.05
    done
    wait "$GAME_PID"
}
stop_game() { kill -TERM "$GAME_PID"; finish_within 10; }
# An X server of the case's own, under X11 for the game: its process in
# $SERVER, and DISPLAY naming it once it is up.
start_x_server() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display 2>xvfb.log & SERVER=$!; started $SERVER
    wait_until '[ -s display ]' && export DISPLAY=:$(cat display) QT_QPA_PLATFORM=xcb
}
# Fills the small disk of a case that has one (disk/) with disk/filling but
# for BLOCKS blocks of 4 KB.
fill_disk_but() { # BLOCKS
    free=$(df -B4096 --output=avail disk | tail -1)
    dd if=/dev/zero of=disk/filling bs=4096 count=$((free - $1)) 2>/dev/null
}
)sh";

struct ProgramCase {
    const char* name;
    const char* shell;       // its exit status is the program's
    int status;
    const char* messagePart; // in what the programs said on standard error
    const char* afterwards = "true";
    // Who runs it besides root, and whether root does: root passes checks
    // that a case is about, and some limits do not bind it.
    enum class Users { RootOnly, AlsoAUser, OnlyAUser } users = Users::RootOnly;
    // AddressSanitizer reserves terabytes of address space, more than any
    // `ulimit -v` allows.
    bool unsanitizedOnly = false;
    // Runs in a mount namespace of its own, where disk/ is a file system of
    // 64 KB that the case can fill; what it checks on that disk, it checks
    // in `shell`, since the disk ends with it.
    bool onSmallDisk = false;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of ProgramCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const ProgramCase& c, std::ostream* out)
{
    *out << c.name;
}

// A snippet's text as one word of `sh -c`.
std::string ShellWord(const std::string& text)
{
    // Within single quotes the shell takes each character literally, so $, backslashes and
    // newlines reach the inner shell untouched and are expanded there. Only the quote itself needs
    // care: it closes the word, adds an escaped quote and opens the word again, so it's becomes
    // 'it'\''s'.
    std::string word = "'";
    for (const char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// The processes whose working folder is `folder`, each as "PID COMMAND".
std::vector<std::pair<pid_t, std::string>> ProcessesIn(const std::string& folder)
{
    // Goes through /proc and keeps the processes whose current folder is exactly the given one, so
    // a process that has moved into a subfolder is not found. The links in /proc hold resolved
    // paths, so the folder has to be given as an absolute path without symbolic links.
    std::vector<std::pair<pid_t, std::string>> found;
    std::error_code error;
    // With the error code, a /proc that cannot be opened gives an empty loop, and so an empty
    // result, instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename();
        // Besides processes /proc has entries such as self and meminfo. Keeping only names made of
        // digits also means that std::stoi below gets a number.
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code gone;
        // A process may end between the listing and this read, or belong to someone whose link may
        // not be read. The call then returns an empty path, which differs from the folder, so the
        // process is passed over without an exception.
        if (std::filesystem::read_symlink(entry.path() / "cwd", gone) != folder)
            continue;
        std::string command = FileText((entry.path() / "cmdline").string());
        // The kernel ends each argument with a zero byte. Turning these into spaces makes one
        // readable line for the failure message, so sh, -c and true are shown as "sh -c true ".
        std::replace(command.begin(), command.end(), '\0', ' ');
        found.emplace_back(pid_t(std::stoi(pid)), pid + ' ' + command);
    }
    return found;
}

// What a case started has not ended with it five seconds later; those are
// then ended, so that no run of the suite leaves them behind.
std::string ProcessesLeftIn(const std::string& folder)
{
    auto left = ProcessesIn(folder);
    // Up to 100 waits of 50 ms make the five seconds, and the loop ends as soon as nothing is
    // left. Each scan replaces the one before, so only processes still running at the last look
    // are named and killed.
    for (int tries = 0; !left.empty() && tries < 100; ++tries) {
        usleep(50 * 1000);
        left = ProcessesIn(folder);
    }
    std::string named;
    for (const auto& [pid, command] : left) {
        // SIGKILL cannot be caught or ignored, so a program that is deaf to SIGTERM goes too. The
        // process is still added to the result, since having had to end it is what fails the case.
        kill(pid, SIGKILL);
        named += command + '\n';
    }
    return named;
}

// Tells whether text would reach a terminal with a raw control byte in it. Newline, tab and
// carriage return are let through as ordinary layout. An escaped name passes because \x1b is then
// four printable characters, while the single byte 0x1B does not.
bool HoldsControlBytes(const std::string& text)
{
    // The cast matters where char is signed: a byte such as 0xE9 from UTF-8 text would be negative
    // there, thus below 0x20, and count as a control byte. DEL, 0x7F, lies above that range and is
    // compared by itself.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r') || c == 0x7F)
            return true;
    return false;
}

class Program : public testing::TestWithParam<ProgramCase> {
protected:
    void RunCase(bool asUser)
    {
        const ProgramCase& c = GetParam();
        char folder[] = "/tmp/zelvora-program-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        std::string run = "cd " + std::string(folder) + " && ";
        std::string programs = "GAME=" ZELVORA_GAME "\nSIM=" ZELVORA_SIM "\n";
        if (asUser) {
            // nobody, as root gives its rights away in a child. The build may
            // lie in a folder only its owner can enter (a clone in a mktemp
            // folder, as CI makes): nobody runs copies of the programs.
            const std::string copy = std::string("mkdir ") + folder + "/programs && cp " ZELVORA_GAME " " ZELVORA_SIM
                                     " " + folder + "/programs/ && chown -R 65534:65534 " + folder;
            ASSERT_EQ(std::system(copy.c_str()), 0);
            programs = std::string("GAME=") + folder + "/programs/zelvora\nSIM=" + folder + "/programs/zelvora-sim\n";
            run += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        }
        std::string snippet = std::string(kPrelude) + programs + c.shell;
        if (c.onSmallDisk) {
            // Who is not root gets a user namespace, as its root, to mount in.
            run += geteuid() == 0 ? "unshare --mount --propagation private "
                                  : "unshare --user --map-root-user --mount --propagation private ";
            snippet = "mkdir disk && mount -t tmpfs -o size=64k tmpfs disk && exec sh -c " + ShellWord(snippet);
        }
        int status = -1;
        std::string said = RunShell(run + "timeout 300 sh -c " + ShellWord(snippet) + " 2>&1 >/dev/null", &status);
        said += FileText(std::string(folder) + "/game.log");
        EXPECT_EQ(status, c.status) << said;
        EXPECT_NE(said.find(c.messagePart), std::string::npos) << said;
        EXPECT_FALSE(HoldsControlBytes(said)) << "a message carried a control byte to the terminal:\n" << said;
        int checked = -1;
        const std::string listing = RunShell("cd " + std::string(folder) + " && " + kPrelude + "\nSIM=" ZELVORA_SIM "\n{ " +
                                            c.afterwards + " ; } 2>&1 || { ls -laR; exit 1; }",
                                        &checked);
        EXPECT_EQ(checked, 0) << c.afterwards << '\n' << listing;
        EXPECT_EQ(ProcessesLeftIn(folder), "") << "the case left these running";
        int removed = -1;
        RunShell(std::string("chmod -R u+rwx ") + folder + " ; rm -rf " + folder, &removed);
    }
};

// Decides as whom the case runs and leaves the work to RunCase. An ordinary user runs each case
// once as itself. Root runs a RootOnly case as root, an OnlyAUser case as nobody, and an AlsoAUser
// case both ways, one after the other.
TEST_P(Program, EndsWithItsStatusAClearMessageAndNothingLost)
{
    // GTEST_SKIP returns from the test body, so no folder has been made and no program started
    // when a case is skipped.
    if (GetParam().unsanitizedOnly && ZELVORA_SANITIZED)
        GTEST_SKIP() << "the sanitizers' shadow memory takes more address space than the limit allows";
    const bool root = geteuid() == 0;
    using Users = ProgramCase::Users;
    // Without root there is no other user to change to, so the case runs as it is whatever its
    // users field says. That makes RootOnly a choice about root's runs and not a demand for root.
    if (!root || GetParam().users != Users::OnlyAUser) {
        // Adds the user to each failure reported while the block lasts. RunCase reports the same
        // lines for both runs, so without this a failure would not tell which of them it came
        // from.
        SCOPED_TRACE("as " + std::string(root ? "root" : "this user"));
        RunCase(false);
    }
    // Only root can give the folder away with chown and switch identity with setpriv, so the run
    // as nobody depends on it.
    if (root && GetParam().users != Users::RootOnly) {
        SCOPED_TRACE("as nobody");
        RunCase(true);
    }
}

// Handed to each table below in place of GoogleTest's default, which numbers the cases. The name
// follows the table's prefix and the test, as in
// ScriptsAndRecordings/Program.EndsWithItsStatusAClearMessageAndNothingLost/replayIsAFolder, so a
// filter on the last part picks out one case and adding a row does not rename the others.
std::string CaseName(const testing::TestParamInfo<ProgramCase>& info)
{
    return info.param.name;
}

// Scripts and recordings: the files and streams the programs read a game
// from.
INSTANTIATE_TEST_SUITE_P(
    ScriptsAndRecordings, Program,
    testing::Values(
        ProgramCase{"simulatorScriptIsAFolder", "mkdir folder && $SIM folder", 1,
                    "cannot read the script 'folder': Is a directory"},
        ProgramCase{"simulatorScriptCannotBeRead", "$SIM /proc/self/mem", 1,
                    "cannot read the script '/proc/self/mem': Input/output error"},
        ProgramCase{"simulatorStandardInputIsAFolder", "mkdir folder && $SIM <folder", 1,
                    "cannot read the script '<stdin>': Is a directory"},
        ProgramCase{"replayIsAFolder", "mkdir folder && $GAME --replay folder", 1,
                    "cannot replay 'folder': it is a folder"},
        ProgramCase{"replayCannotBeRead", "$GAME --replay /proc/self/mem", 1,
                    "cannot read the script '/proc/self/mem': Input/output error"},
        ProgramCase{"replayFromAPipeIsRefused", "printf 'step\\n' | $GAME --replay /dev/stdin", 1,
                    "cannot replay '/dev/stdin': it is not a regular file"},
        ProgramCase{"replayFromASocketIsRefused",
                    "perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Local => \"socket\", Listen => 1) or die' && "
                    "$GAME --replay socket",
                    1, "cannot replay 'socket': it is not a regular file"},
        ProgramCase{"replayFromAFifoIsRefusedWithoutWaitingForAWriter",
                    "mkfifo script && $GAME --replay script", 1, "cannot replay 'script': it is not a regular file"},
        // After its first step the replay holds 300,000 paints, which the
        // window spreads over its ticks. Once the game has spent a tenth of
        // a second of processor time on them, SIGTERM still ends it.
        ProgramCase{"aFloodOfPaintsKeepsTheWindowsPace",
                    "{ printf 'clock 5\\nstep\\n'; yes paint | head -n 300000; printf 'step\\n'; } >flood.zrec && "
                    "start_game --replay flood.zrec && playing && "
                    "spent() { awk '{ print $14 + $15 }' /proc/$GAME_PID/stat; } && before=$(spent) && "
                    "wait_until '[ $(spent) -ge $((before + 10)) ]' && stop_game",
                    0, ""},
        // The replay's forty first steps lie in its first read of 64 KB,
        // and hold it there while the file is emptied under it.
        ProgramCase{"aReplayCutShortAsItPlaysSaysSo",
                    "{ printf 'clock 5\\nstep 40\\n'; for n in $(seq 100); do printf '#%04000d\\n' 0; done; "
                    "printf 'step\\n'; } >long.zrec && start_game --replay long.zrec && playing && : >long.zrec && "
                    "wait_until 'grep -q \"could not be read further\" game.log' && stop_game",
                    0, "long.zrec: the replay could not be read further: the file became shorter after it was checked"},
        ProgramCase{"aGameRecordedBefore1970Replays",
                    "ZELVORA_TRACE=1 env ASAN_OPTIONS=verify_asan_link_order=0 FAKETIME='@1969-12-31 23:59:00' "
                    "LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 \"$GAME\" --record game.zrec "
                    "2>game.log & GAME_PID=$! && started $GAME_PID && wait_until 'grep -q \"^state 2 \" game.zrec' && stop_game",
                    0, "", "grep -q '^clock -' game.zrec && $SIM --check game.zrec"},
        ProgramCase{"aSimulatorScriptNameIsEscaped", "$SIM \"/nonexistent/$ESCAPES\"", 1,
                    "cannot open the script '/nonexistent/\\x1b]0;OWNED\\x07\\x1b[2J': No such file"},
        ProgramCase{"aReplayNameIsEscaped", "$GAME --replay \"/nonexistent/$ESCAPES\"", 1,
                    "cannot replay '/nonexistent/\\x1b]0;OWNED\\x07\\x1b[2J': No such file"}),
    CaseName);

// Outputs: the recording, the frames and the standard streams.
INSTANTIATE_TEST_SUITE_P(
    Outputs, Program,
    testing::Values(
        ProgramCase{"aFileSizeLimitStopsTheRecordingAtItsLastWholeLine", "start_limited_game doc.zel && stop_game",
                    0, "the recording stopped: File too large",
                    "[ \"$(tail -c 1 game.zrec | od -An -c | tr -d ' ')\" = '\\n' ] && $SIM --check game.zrec && "
                    "grep -q doc.zel \"$PROFILE\""},
        // The shell holds the FIFO open for reading while the game starts,
        // then lets go; the game does not inherit it.
        ProgramCase{"aFifoWhoseReaderGoesAwayStopsTheRecording",
                    "mkfifo fifo && exec 3<>fifo && start_game --record fifo --overwrite doc.zel 3<&- && playing && "
                    "exec 3<&- && wait_until 'grep -q \"recording stopped\" game.log' && stop_game",
                    0, "the recording stopped: the program reading it has gone", "grep -q doc.zel \"$PROFILE\""},
        ProgramCase{"aFifoWithoutAReaderIsRefusedAtOnce", "mkfifo fifo && $GAME --record fifo --overwrite", 1,
                    "cannot record to 'fifo': it is a FIFO that no program reads from"},
        ProgramCase{"aClosedStandardErrorKeepsMessagesOutOfTheRecording",
                    "ZELVORA_TRACE=1 \"$GAME\" --record game.zrec doc.zel 2>&- & GAME_PID=$! && started $GAME_PID && "
                    "wait_until 'grep -q \"^state 2 \" game.zrec' && "
                    "[ \"$(readlink /proc/$GAME_PID/fd/2)\" = /dev/null ] && stop_game",
                    0, "", "! grep -q 'enemy' game.zrec && $SIM --check game.zrec"},
        ProgramCase{"aClosedStandardOutputKeepsStatesOutOfTheFrames",
                    "printf 'step 2\\n' | $SIM --frames frames >&-", 0, "",
                    "[ \"$(head -c 4 frames/frame-00002.png | od -An -c | tr -d ' ')\" = '211PNG' ]"},
        ProgramCase{"aStartWithoutADisplayLeavesNoRecording", "env -u QT_QPA_PLATFORM $GAME --record game.zrec", 1,
                    "no display", "[ ! -e game.zrec ]"},
        ProgramCase{"aStartWithAnUnreachableDisplayLeavesNoRecording",
                    "env -u QT_QPA_PLATFORM DISPLAY=:9999 $GAME --record game.zrec", 1,
                    "cannot connect to the X display ':9999'", "[ ! -e game.zrec ]"},
        ProgramCase{"aStartWithADocumentThatCannotBeOpenedLeavesNoRecording",
                    "start_game --record game.zrec /nonexistent/doc.zel && "
                    "wait_until 'grep -q \"No such file\" game.log' && stop_game",
                    1, "zelvora: /nonexistent/doc.zel: No such file", "[ ! -e game.zrec ]"},
        ProgramCase{"aFailedStartKeepsTheRecordingItWouldOverwrite",
                    "echo mine >game.zrec && env -u QT_QPA_PLATFORM $GAME --record game.zrec --overwrite", 1,
                    "no display", "[ \"$(cat game.zrec)\" = mine ]"},
        ProgramCase{"aStartTheFileSizeLimitStopsKeepsTheRecordingItWouldOverwrite",
                    "echo mine >game.zrec && (ulimit -f 0 && exec $GAME --record game.zrec --overwrite)", 1,
                    "cannot record to 'game.zrec': File too large", "[ \"$(cat game.zrec)\" = mine ]"},
        // The stopped X server holds the start in its connection to it.
        ProgramCase{"aSignalWhileTheDisplayHoldsTheStartTakesTheNewRecordingAlong",
                    "start_x_server && kill -STOP $SERVER && { \"$GAME\" --record game.zrec 2>game.log & "
                    "GAME_PID=$!; } && started $GAME_PID && wait_until '[ -e game.zrec ]' && kill -TERM $GAME_PID && "
                    "finish_within 10",
                    143, "", "[ ! -e game.zrec ]"},
        ProgramCase{"helpIntoAFullStandardOutputFails", "$GAME --help >/dev/full", 1,
                    "zelvora: cannot write to standard output: No space left on device"},
        ProgramCase{"versionIntoAFullStandardOutputFails", "$GAME --version >/dev/full", 1,
                    "zelvora: cannot write to standard output: No space left on device"},
        ProgramCase{"aRecordingNameIsEscaped", "$GAME --record \"/nonexistent/$ESCAPES\"", 1,
                    "cannot record to '/nonexistent/\\x1b]0;OWNED\\x07\\x1b[2J': No such file"},
        ProgramCase{"aFrameFolderNameIsEscaped", "printf 'step\\n' | $SIM --frames \"/proc/$ESCAPES\"", 1,
                    "cannot create the frame folder '/proc/\\x1b]0;OWNED\\x07\\x1b[2J': No such file"}),
    CaseName);

// The profile: the games' one shared file, and the display whose loss
// ends a game.
INSTANTIATE_TEST_SUITE_P(
    Profile, Program,
    testing::Values(
        ProgramCase{"twoGamesEndedTogetherKeepBothAdditions",
                    "for n in 1 2; do : >doc$n.zel; ZELVORA_TRACE=1 \"$GAME\" doc$n.zel 2>game$n.log & "
                    "eval game$n=$! && started $!; done && wait_until 'grep -q \"new enemy!\" game1.log' && "
                    "wait_until 'grep -q \"new enemy!\" game2.log' && kill -TERM $game1 $game2 && "
                    "wait $game1 && wait $game2",
                    0, "", "grep -q '^File1=.*/doc[12].zel$' \"$PROFILE\" && grep -q '^File2=.*/doc[12].zel$' \"$PROFILE\""},
        ProgramCase{"fiveGamesEndedTogetherKeepTheFourLast",
                    "for n in 1 2 3 4 5; do : >doc$n.zel; ZELVORA_TRACE=1 \"$GAME\" doc$n.zel 2>game$n.log & "
                    "eval game$n=$! && started $!; done && for n in 1 2 3 4 5; do wait_until \"grep -q 'new enemy!' game$n.log\" "
                    "|| exit 99; done && kill -TERM $game1 $game2 $game3 $game4 $game5 && "
                    "wait $game1 && wait $game2 && wait $game3 && wait $game4 && wait $game5",
                    0, "",
                    "[ \"$(grep -c '^File[1-4]=.*/doc[1-5].zel$' \"$PROFILE\")\" = 4 ] && "
                    "[ \"$(grep '^File' \"$PROFILE\" | cut -d= -f2 | sort -u | wc -l)\" = 4 ]"},
        ProgramCase{"aLostWaylandDisplaySavesTheProfile",
                    "export ASAN_OPTIONS=detect_leaks=0 && weston --backend=headless-backend.so "
                    "--socket=zelvora-lost --use-pixman --width=1024 --height=768 --idle-time=0 >weston.log 2>&1 & "
                    "compositor=$! && started $compositor && wait_until '[ -S \"$XDG_RUNTIME_DIR/zelvora-lost\" ]' && "
                    "export WAYLAND_DISPLAY=zelvora-lost QT_QPA_PLATFORM=wayland && start_game doc.zel && playing && "
                    "kill -KILL $compositor && finish_within 20",
                    1, "The Wayland connection broke", "grep -q '^File1=.*/doc.zel$' \"$PROFILE\""},
        ProgramCase{"aLostX11DisplaySavesTheProfile",
                    "export ASAN_OPTIONS=detect_leaks=0 && start_x_server && start_game doc.zel && playing && "
                    "kill -KILL $SERVER && finish_within 20",
                    1, "X11 connection broke", "grep -q '^File1=.*/doc.zel$' \"$PROFILE\""},
        ProgramCase{"aFifoInThePlaceOfTheProfileIsKeptAside",
                    "mkdir -p \"$(dirname \"$PROFILE\")\" && mkfifo \"$PROFILE\" && start_game doc.zel && playing && "
                    "stop_game",
                    0, "could not be read whole (it is not a regular file); it is kept as",
                    "[ -p \"$PROFILE\".damaged-* ] && grep -q '^File1=.*/doc.zel$' \"$PROFILE\""},
        // Under a file size limit the disk takes only the start of the new
        // profile, which Qt's settings report as written.
        ProgramCase{"aProfileTheDiskTookPartOfIsPutBack",
                    "mkdir -p \"$(dirname \"$PROFILE\")\" && long=$(printf '%0300d' 0) && "
                    "printf '[Recent%%20File%%20List]\\nFile1=/a%s\\n[Other]\\nmine=%s\\n' $long $long "
                    ">\"$PROFILE\" && cp \"$PROFILE\" planted && start_limited_game doc.zel && stop_game",
                    0, "(the disk took only part of it); the profile is as it was",
                    "cmp planted \"$PROFILE\" && [ \"$(ls \"$(dirname \"$PROFILE\")\")\" = Zelvora.ini ]"},
        ProgramCase{"aDamagedProfileIsPutBackWhereTheDiskTookPartOfTheNewOne",
                    "mkdir -p \"$(dirname \"$PROFILE\")\" && long=$(printf '%0300d' 0) && "
                    "printf '[Recent%%20File%%20List]\\nFile1=/a%s\\nFile2=/b%s\\ngarbage line\\n' $long $long "
                    ">\"$PROFILE\" && cp \"$PROFILE\" planted && start_limited_game doc.zel && stop_game",
                    0, "(the disk took only part of it); the profile is as it was",
                    "cmp planted \"$PROFILE\" && [ \"$(ls \"$(dirname \"$PROFILE\")\")\" = Zelvora.ini ]"},
        ProgramCase{"aNewProfileTheDiskTookPartOfIsRemoved",
                    "mkdir -p \"$(dirname \"$PROFILE\")\" && long=$(printf '%0200d' 0) && doc=$long/$long/$long/doc.zel && "
                    "mkdir -p \"$(dirname \"$doc\")\" && : >\"$doc\" && start_limited_game \"$doc\" && stop_game",
                    0, "(the disk took only part of it); the profile is as it was",
                    "[ -z \"$(ls -A \"$(dirname \"$PROFILE\")\")\" ]"},
        // Qt's lock file beside the profile takes the disk's last block and
        // gives it back once the write that found no room is in place.
        ProgramCase{"aProfileWrittenOntoAFullDiskIsPutBack",
                    "export XDG_CONFIG_HOME=$PWD/disk && PROFILE=\"$XDG_CONFIG_HOME/${PROFILE#$PWD/config/}\" && "
                    "mkdir -p \"$(dirname \"$PROFILE\")\" && printf '[Recent%%20File%%20List]\\nFile1=/old/one\\n' "
                    ">\"$PROFILE\" && cp \"$PROFILE\" planted && fill_disk_but 1 && start_game doc.zel && playing && "
                    "stop_game && cmp planted \"$PROFILE\" && [ \"$(ls \"$(dirname \"$PROFILE\")\")\" = Zelvora.ini ]",
                    0, "(the disk took only part of it); the profile is as it was", "true", ProgramCase::Users::RootOnly,
                    false, true},
        // Qt's settings write the file a link names, here on a full disk.
        ProgramCase{"aLinkedProfileWrittenOntoAFullDiskIsPutBack",
                    "mkdir -p \"$(dirname \"$PROFILE\")\" && printf '[Recent%%20File%%20List]\\nFile1=/old/one\\n' "
                    ">disk/Zelvora.ini && cp disk/Zelvora.ini planted && ln -s \"$PWD/disk/Zelvora.ini\" \"$PROFILE\" && "
                    "fill_disk_but 0 && start_game doc.zel && playing && stop_game && cmp planted disk/Zelvora.ini && "
                    "[ -L \"$PROFILE\" ] && [ \"$(LC_ALL=C ls disk | tr '\\n' ' ')\" = 'Zelvora.ini filling ' ]",
                    0, "(the disk took only part of it); the profile is as it was", "true", ProgramCase::Users::RootOnly,
                    false, true},
        ProgramCase{"aFifoInThePlaceOfTheProfilesLockFileEndsTheGameAnyway",
                    "mkdir -p \"$(dirname \"$PROFILE\")\" && mkfifo \"$PROFILE.lock\" && start_game doc.zel && "
                    "playing && stop_game",
                    0, "is not a regular file); the profile is as it was"},
        // Qt's settings would wait 30 s for the lock file of a program that runs.
        ProgramCase{"aLockFileLeftBesideTheProfileDoesNotHoldTheSave",
                    "start_game doc.zel && playing && mkdir -p \"$(dirname \"$PROFILE\")\" && "
                    "printf '%s\\nzelvora\\n%s\\n' \"$GAME_PID\" \"$(hostname)\" >\"$PROFILE.lock\" && stop_game",
                    0, "", "grep -q '^File1=.*/doc.zel$' \"$PROFILE\" && [ ! -e \"$PROFILE.lock\" ]"},
        ProgramCase{"aProfileFolderHeldLockedEndsTheGameAnyway",
                    "mkdir -p \"$(dirname \"$PROFILE\")\" && exec 4<\"$(dirname \"$PROFILE\")\" && flock 4 && "
                    "start_game doc.zel && playing && stop_game",
                    0, "another program kept the profile's folder locked"}),
    CaseName);

// Documents named to the game, as the terminal shows their names.
INSTANTIATE_TEST_SUITE_P(
    Documents, Program,
    testing::Values(ProgramCase{"aDocumentNameIsEscaped",
                                "start_game \"/nonexistent/$ESCAPES\" && wait_until 'grep -q \"No such file\" game.log' && stop_game",
                                1, "zelvora: /nonexistent/\\x1b]0;OWNED\\x07\\x1b[2J: No such file"},
                    ProgramCase{"aDocumentNameThatIsNotUtf8ShowsItsOwnBytes",
                                "start_game \"/nonexistent/odd$(printf '\\377')\" && "
                                "wait_until 'grep -q \"No such file\" game.log' && stop_game",
                                1, "zelvora: /nonexistent/odd\\xff: No such file"},
                    ProgramCase{"anOptionIsEscaped", "$GAME \"--$ESCAPES\"", 2, "\\x1b]0;OWNED\\x07\\x1b[2J"}),
    CaseName);

// The limits a game starts under, and a platform Qt does not have.
INSTANTIATE_TEST_SUITE_P(
    Limits, Program,
    testing::Values(
        ProgramCase{"tooFewDescriptors", "ulimit -n 8 && $GAME doc.zel", 1,
                    "cannot start: only 8 files may be open at once (ulimit -n), and the game needs 64"},
        ProgramCase{"tooLittleAddressSpace",
                    "for megabytes in 120 150 170 200 245 400; do (ulimit -v $((megabytes * 1024)) && "
                    "exec \"$GAME\" doc.zel); status=$?; [ $status = 1 ] || exit $status; done; exit $status",
                    1, "MB of address space is allowed (ulimit -v), and the game needs 512 MB", "true",
                    ProgramCase::Users::RootOnly, true},
        ProgramCase{"enoughAddressSpacePlays",
                    "ulimit -v $((600 * 1024)) && start_game doc.zel && playing && stop_game", 0, "",
                    "grep -q '^File1=.*/doc.zel$' \"$PROFILE\"", ProgramCase::Users::RootOnly, true},
        // No thread to be had, under X11: Qt's accessibility bridge would
        // wait without end for its D-Bus thread, deaf to SIGTERM.
        ProgramCase{"tooFewThreads",
                    "start_x_server && { prlimit --nproc=1 \"$GAME\" doc.zel 2>game.log & GAME_PID=$!; } && "
                    "started $GAME_PID && finish_within 20",
                    1, "cannot start: only 0 more threads may run (ulimit -u), and the game needs 8", "true",
                    ProgramCase::Users::OnlyAUser},
        ProgramCase{"aPlatformQtDoesNotHave", "QT_QPA_PLATFORM=bogus $GAME", 1,
                    "cannot show the game window: Qt has no display platform 'bogus' (QT_QPA_PLATFORM); it has "}),
    CaseName);

} // namespace

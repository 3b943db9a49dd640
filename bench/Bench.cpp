// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark of the address data: open, sort, save and print job of
// generated address files at several sizes, next to GNU sort on the same
// file and key and next to the line-by-line re-sort that the placing rule
// describes. Every measured run is a fresh child process, so its peak
// memory is that of the measured work alone.
//
//   quorvel_bench [--data DIR] [--runs N] [--sizes 10000,100000,1000000]
//                 [--literal 10000,20000] [--quick]
//   quorvel_bench --generate N OUT      writes a generated file of N entries
//   quorvel_bench --child job IN OUT    one measured job (see --help)
//   quorvel_bench --child copy IN OUT   the bytes of IN read and saved safely to OUT
//
// The print job and the main window are measured by the programs
// quorvel_bench_print and quorvel_bench_window built beside this one, when
// they are there; the print job (its PDF written to a file) next to
// enscript and a2ps writing PostScript of the same file to a file, when
// they are installed. A real print goes
// through quorvel_bench_real_print when a CUPS server is named in
// CUPS_SERVER (scripts/bench.sh starts one of its own).
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AddressEntry.h"
#include "AddressFile.h"
#include "AddressGenerator.h"
#include "Measure.h"
#include "Usage.h"
#include "AddressList.h"
#include "BigMemory.h"
#include "Errors.h"
#include "FileChannel.h"
#include "LineCollector.h"
#include "Ordering.h"
#include "SafeFile.h"

using namespace quorvel;

using bench::Now;

namespace {

// ---------------------------------------------------------------------------
// What a child runs. Each prints "key value" lines on stdout.

// The state before the Open: first name descending, so the placing rule runs.
constexpr SortState kOpenState{1, -1};

void Open(AddressList& list, const std::string& path, SortState sort) { LoadAddressFile(list, path, sort).Raise(); }
void Save(const AddressList& list, const std::string& path) { SaveAddressFile(list, path).Raise(); }

void Report(const char* key, double value) { std::printf("%s %.9g\n", key, value); }

int ChildOpen(const std::string& file, SortState state) {
    AddressList list;
    const double t0 = Now();
    Open(list, file, state);
    Report("open", Now() - t0);
    Report("rows", static_cast<double>(list.Count()));
    return 0;
}

// A click on every column header, each followed by a second click on the
// same header, as a user would do them after the Open.
int ChildSort(const std::string& file) {
    AddressList list;
    Open(list, file, kOpenState);
    SortState state;  // the Open reset it to name ascending
    for (int c = 0; c < FieldCount; ++c) {
        for (int again = 0; again < 2; ++again) {
            ColumnClick(state, c);
            const double t0 = Now();
            list.Sort(state);
            const std::string key = (again ? "again" : "click") + std::to_string(c);
            Report(key.c_str(), Now() - t0);
        }
    }
    return 0;
}

int ChildSave(const std::string& file, const std::string& work) {
    AddressList list;
    Open(list, file, kOpenState);
    const double t0 = Now();
    Save(list, work + "/saved.csv");
    Report("save", Now() - t0);
    return 0;
}

// The job that GNU sort is compared with, as a user does it right after
// start-up: open the file (the sort state is name ascending, so the reader
// places the rows by name), click "Vorname" (first name ascending), save.
int ChildJob(const std::string& file, const std::string& out) {
    const double t0 = Now();
    AddressList list;
    SortState state;
    Open(list, file, state);
    const double t1 = Now();
    ColumnClick(state, FieldVName);
    list.Sort(state);
    const double t2 = Now();
    Save(list, out);
    const double t3 = Now();
    Report("job.open", t1 - t0);
    Report("job.sort", t2 - t1);
    Report("job.save", t3 - t2);
    Report("job", t3 - t0);
    return 0;
}

// What no job of this kind can leave out: the file's bytes read into fresh
// memory and saved safely (a new file flushed to disk and renamed over the
// target), no line cut, no row made, nothing sorted. The job's time over
// GNU sort's cannot go below this one's over GNU sort's.
int ChildCopy(const std::string& file, const std::string& out) {
    const double t0 = Now();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 1;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    char* const bytes = static_cast<char*>(BigAlloc(size));  // the memory a file is read into
    size_t got = 0;
    while (got < size) {
        const ssize_t r = ::pread(fd, bytes + got, size - got, static_cast<off_t>(got));
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    ::close(fd);
    SafeFile target;
    constexpr size_t kBlock = 256 << 10;  // the writer's block
    int code = got == size ? target.Open(out) : 1;
    for (size_t at = 0; code == 0 && at < size; at += kBlock) code = target.Write(bytes + at, std::min(kBlock, size - at));
    if (code == 0) code = target.Commit();
    BigFree(bytes, size);
    if (code != 0) {
        std::fprintf(stderr, "copy failed (%d)\n", code);
        return 1;
    }
    Report("copy", Now() - t0);
    return 0;
}

// The placing rule taken literally: after every line read with a name, a
// full stable sort of all rows, each comparison reading both fields afresh.
int ChildLiteral(const std::string& file) {
    const double t0 = Now();
    const SortState sort = kOpenState;
    // Each line as the reader hands it over becomes an entry, and is placed.
    struct Literal : quorvel::test::TwoBlockSink {
        explicit Literal(SortState s) : sort(s) {}
        SortState sort;
        std::vector<AddressEntry> entries;
        std::vector<size_t> rows;  // display order: positions in `entries`
        void Line(char* text, size_t length) override {
            const std::string_view line(text, length);
            AddressEntry e;
            for (int k = 0; k < FieldCount; ++k) e.Field(k) = std::string(GetField(line, k));
            entries.push_back(std::move(e));
            rows.push_back(entries.size() - 1);
            if (entries.back().Name.empty()) return;
            std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) {
                return CompareKeys(entries[a].Field(sort.SortColumn), entries[b].Field(sort.SortColumn),
                                   sort.SortDirection) < 0;
            });
        }
    } literal(sort);
    FileReader ch;
    ch.OpenRead(file);
    CheckIO(ch);
    ch.ReadLines(literal);
    CheckIO(ch);
    ch.Close();
    const std::vector<AddressEntry>& entries = literal.entries;
    const std::vector<size_t>& rows = literal.rows;
    Report("literal", Now() - t0);
    // The same rows in the same order as the program's own Open.
    AddressList list;
    Open(list, file, sort);
    bool same = list.Count() == rows.size();
    for (size_t i = 0; same && i < rows.size(); ++i) same = list.Entry(i) == entries[rows[i]];
    Report("literal.same", same ? 1 : 0);
    return 0;
}

const char* const kUsage =
    "usage: quorvel_bench [--data DIR] [--runs N] [--sizes N,N,...] [--literal N,N] [--quick]\n"
    "       quorvel_bench --generate N OUT\n"
    "       quorvel_bench --child WHAT FILE [OUT]\n"
    "\n"
    "Without --generate or --child: generates address files of the given sizes\n"
    "in DIR (default bench-data; kept for later runs) and measures open, sort,\n"
    "save, the job, the print job and the main window, each the median of N runs\n"
    "(default 5) in fresh processes, next to GNU sort; prints the tables.\n"
    "  --literal N,N   sizes for the line-by-line re-sort (default 10000,20000)\n"
    "  --quick         3 runs, 1 of the line-by-line re-sort\n"
    "\n"
    "--generate N OUT  writes the generated address file of N entries to OUT\n"
    "                  (the same bytes on every machine).\n"
    "\n"
    "--child WHAT FILE [OUT]  one measured run; prints \"key seconds\" lines:\n"
    "  open FILE       open while first name descending is the sort state\n"
    "  open0 FILE      open right after start-up (name ascending)\n"
    "  sort FILE       open, then a click and a second click on every header\n"
    "  save FILE DIR   open, then save into DIR/saved.csv\n"
    "  job FILE OUT    open + click on \"Vorname\" + save to OUT, as one process\n"
    "  copy FILE OUT   FILE's bytes read and saved safely to OUT, nothing else\n"
    "  literal FILE    the line-by-line re-sort\n";

int RunChild(int argc, char** argv) {
    if (argc < 4) return bench::UsageExit(kUsage, argc, argv);
    const std::string what = argv[2];
    const std::string file = argv[3];
    const std::string extra = argc > 4 ? argv[4] : "";
    try {
        if (what == "open") return ChildOpen(file, kOpenState);
        // as right after start-up: name ascending
        if (what == "open0") return ChildOpen(file, SortState{});
        if (what == "sort") return ChildSort(file);
        if (what == "save") return ChildSave(file, extra);
        if (what == "job") return ChildJob(file, extra);
        if (what == "copy") return ChildCopy(file, extra);
        if (what == "literal") return ChildLiteral(file);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    return bench::UsageExit(kUsage, argc, argv);
}

int Generate(int argc, char** argv) {
    char* end = nullptr;
    // (strtoull would take "-5" as a number near 2^64)
    const unsigned long long n = argc == 4 && argv[2][0] != '-' ? std::strtoull(argv[2], &end, 10) : 0;
    if (end == nullptr || end == argv[2] || *end != '\0') return bench::UsageExit(kUsage, argc, argv);
    if (!bench::WriteAddressFile(argv[3], static_cast<size_t>(n))) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The parent: runs children, collects their figures, prints the tables.

struct Run {
    bool ok = false;
    double wall = 0;     // from start to end of the process, seconds
    double peakMB = 0;   // peak resident memory, MiB
    std::map<std::string, double> values;
};

// Runs `args` as a child process with stdout into a pipe (or into the file
// `stdoutPath`), and measures its whole life and its peak memory.
Run Spawn(const std::vector<std::string>& args, const std::string& stdoutPath = std::string(),
          bool cLocale = false) {
    Run run;
    // Every run starts with the files of the runs before it on disk, so no
    // run waits for another's writing (untimed).
    ::sync();
    int fds[2];
    if (::pipe(fds) != 0) return run;
    const double t0 = Now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        int out = fds[1];
        if (!stdoutPath.empty()) {
            out = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (out < 0) ::_exit(127);
        }
        ::dup2(out, 1);
        if (cLocale) ::setenv("LC_ALL", "C", 1);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    struct rusage ru{};
    ::wait4(pid, &status, 0, &ru);
    run.wall = Now() - t0;
    run.peakMB = static_cast<double>(ru.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::istringstream in(text);
    std::string key;
    double value;
    while (in >> key >> value) run.values[key] = value;
    return run;
}

// A program on the PATH, or "" when there is none.
std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string full = dir + "/" + name;
        if (!dir.empty() && ::access(full.c_str(), X_OK) == 0) return full;
    }
    return std::string();
}

// A program built beside this one, or "" when it is not there.
std::string Sibling(const std::string& self, const std::string& name) {
    const auto slash = self.find_last_of('/');
    const std::string path = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + name;
    return ::access(path.c_str(), X_OK) == 0 ? path : std::string();
}

std::string Self() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "quorvel_bench";
    path[n] = 0;
    return path;
}

double Median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Medians of several runs of one child.
struct Figures {
    int runs = 0, failed = 0;
    std::map<std::string, std::vector<double>> values;
    std::vector<double> wall, peak;

    void Add(const Run& r) {
        ++runs;
        if (!r.ok) {
            ++failed;
            return;
        }
        wall.push_back(r.wall);
        peak.push_back(r.peakMB);
        for (const auto& [k, v] : r.values) values[k].push_back(v);
    }
    double Get(const std::string& key) const {
        const auto it = values.find(key);
        return it == values.end() ? NAN : Median(it->second);
    }
    double Wall() const { return Median(wall); }
    double Peak() const { return Median(peak); }
    bool Has(const std::string& key) const { return values.count(key) != 0; }
};

std::vector<size_t> ParseSizes(const std::string& text) {
    std::vector<size_t> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) out.push_back(std::stoul(item));
    return out;
}

std::string Ms(double s) {
    if (std::isnan(s)) return "-";
    char buf[32];
    if (s < 0.1) std::snprintf(buf, sizeof buf, "%.1f ms", s * 1000);
    else std::snprintf(buf, sizeof buf, "%.0f ms", s * 1000);
    return buf;
}

std::string Mb(double mb) {
    if (std::isnan(mb)) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f MiB", mb);
    return buf;
}

std::string Ratio(double r) {
    if (std::isnan(r)) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, r < 10 ? "%.2f" : "%.0f", r);
    return buf;
}

std::string Thousands(size_t n) {
    std::string s = std::to_string(n);
    for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ",");
    return s;
}

uint64_t FileSize(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

bool SameBytes(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    std::vector<char> ba(1 << 20), bb(1 << 20);
    while (true) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (fa.gcount() != fb.gcount()) return false;
        if (std::memcmp(ba.data(), bb.data(), static_cast<size_t>(fa.gcount())) != 0) return false;
        if (fa.gcount() == 0) return true;
    }
}

// The generated files carry their generator's version in the name, so a
// changed generator never meets an old file.
std::string DataFile(const std::string& dir, size_t n) {
    return dir + "/addresses-" + std::to_string(n) + "-g1.csv";
}

bool EnsureFile(const std::string& path, size_t n) {
    if (FileSize(path) > 0) return true;
    std::printf("generating %s ...\n", path.c_str());
    std::fflush(stdout);
    const std::string tmp = path + ".part";
    if (!bench::WriteAddressFile(tmp, n)) return false;
    return ::rename(tmp.c_str(), path.c_str()) == 0;
}

struct SizeFigures {
    size_t n = 0;
    uint64_t bytes = 0;
    Figures open, sort, save, job, gnu, copy, print;
    // Whole processes in turns: the print job, enscript, a2ps.
    Figures enscript, a2ps;
    std::vector<double> vsEnscript, vsA2ps;  // the print job's time over theirs, turn by turn
    bool sameAsGnu = false;
};

// What the command line asks for.
struct Options {
    std::string dataDir = "bench-data";
    int runs = 5;
    std::vector<size_t> sizes = {10000, 100000, 1000000};
    std::vector<size_t> literalSizes = {10000, 20000};
    int literalRuns = 3;
};

// False on anything it does not take.
bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--data" && more) o.dataDir = argv[++i];
        else if (a == "--runs" && more) o.runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--sizes" && more) o.sizes = ParseSizes(argv[++i]);
        else if (a == "--literal" && more) o.literalSizes = ParseSizes(argv[++i]);
        else if (a == "--quick") { o.runs = 3; o.literalRuns = 1; }
        else return false;
    }
    return true;
}

// The programs the runs start; "" for those that are not there.
struct Programs {
    std::string self, printer, window, realPrint, enscript, a2ps;
};

Programs FindPrograms() {
    Programs p;
    p.self = Self();
    p.printer = Sibling(p.self, "quorvel_bench_print");
    p.window = Sibling(p.self, "quorvel_bench_window");
    p.realPrint = Sibling(p.self, "quorvel_bench_real_print");
    p.enscript = OnPath("enscript");
    p.a2ps = OnPath("a2ps");
    return p;
}

// Every figure the tables show.
struct Results {
    std::vector<SizeFigures> all;
    std::map<size_t, Figures> literal;
    std::map<size_t, Figures> literalOpen;
    Figures real;          // a real print of 5,000 entries
    Figures win, winCore;  // the window, and the Open it does without it
};

// ---- runs

// One size: the job beside GNU sort and the bare copy, open, sort, save and
// the print job beside enscript and a2ps.
SizeFigures MeasureSize(const Options& o, const Programs& p, const std::string& work, size_t n) {
    const int runs = o.runs;
    const std::string& self = p.self;
    SizeFigures f;
    f.n = n;
    const std::string file = DataFile(o.dataDir, n);
    f.bytes = FileSize(file);
    const std::string jobOut = work + "/job-" + std::to_string(n) + ".csv";
    const std::string gnuOut = work + "/gnu-" + std::to_string(n) + ".csv";
    const std::string copyOut = work + "/copy-" + std::to_string(n) + ".csv";
    std::printf("measuring %s entries (%.1f MB), %d runs each ...\n", Thousands(n).c_str(),
                static_cast<double>(f.bytes) / 1e6, runs);
    std::fflush(stdout);
    // The job, GNU sort and the bare copy take turns, so all meet the
    // same machine.
    for (int r = 0; r < runs; ++r) {
        f.job.Add(Spawn({self, "--child", "job", file, jobOut}));
        f.gnu.Add(Spawn({"sort", "-s", "-t,", "-k2,2", file}, gnuOut, true));
        f.copy.Add(Spawn({self, "--child", "copy", file, copyOut}));
    }
    // The job's file must hold the rows by first name, equal first names
    // by name, equal both in file order: two stable GNU sorts give that.
    const std::string expected = work + "/expected-" + std::to_string(n) + ".csv";
    Spawn({"sh", "-c", "sort -s -t, -k1,1 \"$0\" | sort -s -t, -k2,2 > \"$1\"", file, expected}, "", true);
    f.sameAsGnu = SameBytes(jobOut, expected);
    for (int r = 0; r < runs; ++r) f.open.Add(Spawn({self, "--child", "open", file}));
    for (int r = 0; r < runs; ++r) f.sort.Add(Spawn({self, "--child", "sort", file}));
    for (int r = 0; r < runs; ++r) f.save.Add(Spawn({self, "--child", "save", file, work}));
    // The whole print job written as PDF into a file on the default
    // printer's paper, then enscript and a2ps writing PostScript of the
    // same file into files: 8-point Helvetica, one page a sheet, no
    // headers, Latin-1. Three turns give the median.
    if (!p.printer.empty()) {
        const std::string pdfOut = work + "/print-" + std::to_string(n) + ".pdf";
        const std::string psOut = work + "/print-" + std::to_string(n) + ".ps";
        for (int r = 0; r < std::min(runs, 3); ++r) {
            const Run ours = Spawn({p.printer, file, pdfOut});
            f.print.Add(ours);
            if (!p.enscript.empty()) {
                const Run theirs = Spawn({p.enscript, "-q", "-B", "-f", "Helvetica8", "-X", "latin1", "-p", psOut, file});
                f.enscript.Add(theirs);
                if (ours.ok && theirs.ok) f.vsEnscript.push_back(ours.wall / theirs.wall);
            }
            if (!p.a2ps.empty()) {
                const Run theirs = Spawn({p.a2ps, "-q", "-1", "-B", "--borders=no", "-f", "8", "-X", "latin1", "-o", psOut, file});
                f.a2ps.Add(theirs);
                if (ours.ok && theirs.ok) f.vsA2ps.push_back(ours.wall / theirs.wall);
            }
        }
        std::remove(pdfOut.c_str());
        std::remove(psOut.c_str());
    }
    return f;
}

// The files first (generating is not measured), then every run.
bool MeasureAll(const Options& o, const Programs& p, Results& res) {
    const std::string& dataDir = o.dataDir;
    const int runs = o.runs;
    const std::string& self = p.self;
    ::mkdir(dataDir.c_str(), 0755);
    const std::string work = dataDir + "/work";
    ::mkdir(work.c_str(), 0755);

    for (const size_t n : o.sizes) {
        if (!EnsureFile(DataFile(dataDir, n), n)) {
            std::fprintf(stderr, "cannot write %s\n", DataFile(dataDir, n).c_str());
            return false;
        }
    }
    for (const size_t n : o.literalSizes) {
        if (!EnsureFile(DataFile(dataDir, n), n)) return false;
    }

    for (const size_t n : o.sizes) res.all.push_back(MeasureSize(o, p, work, n));

    for (const size_t n : o.literalSizes) {
        std::printf("measuring the line-by-line re-sort at %s entries ...\n", Thousands(n).c_str());
        std::fflush(stdout);
        for (int r = 0; r < o.literalRuns; ++r) res.literal[n].Add(Spawn({self, "--child", "literal", DataFile(dataDir, n)}));
        for (int r = 0; r < runs; ++r) res.literalOpen[n].Add(Spawn({self, "--child", "open", DataFile(dataDir, n)}));
    }

    // A real print of 5,000 entries to the default printer.
    if (!p.realPrint.empty() && std::getenv("CUPS_SERVER")) {
        std::printf("measuring a real print of 5,000 entries ...\n");
        std::fflush(stdout);
        for (int r = 0; r < runs; ++r) res.real.Add(Spawn({p.realPrint, "5000"}));
    }

    // The window opens right after start-up, so the rows are placed by
    // name: its core counterpart is the Open under that state, taking turns.
    if (!p.window.empty() && !o.sizes.empty()) {
        const std::string file = DataFile(dataDir, o.sizes.back());
        std::printf("measuring the window with %s entries ...\n", Thousands(o.sizes.back()).c_str());
        std::fflush(stdout);
        for (int r = 0; r < runs; ++r) {
            res.win.Add(Spawn({p.window, file}));
            res.winCore.Add(Spawn({self, "--child", "open0", file}));
        }
    }
    return true;
}

// ---- the report

void PrintSizeTable(int runs, const std::vector<SizeFigures>& all) {
    std::printf("\nAll times are medians of %d runs, each in a fresh process started after a\n"
                "sync; memory is the peak resident size of that process. \"job\" = open +\n"
                "click on \"Vorname\" + safe save, timed as a whole process, like GNU sort\n"
                "beside it.\n\n",
                runs);
    std::printf("| entries | file | open | sort | save | job | job memory | GNU sort | GNU memory | time ratio | memory ratio |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const auto& f : all) {
        const double sortWorst = [&] {
            double w = 0;
            for (int c = 0; c < FieldCount; ++c)
                for (const char* k : {"click", "again"}) w = std::max(w, f.sort.Get(k + std::to_string(c)));
            return w;
        }();
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", Thousands(f.n).c_str(),
                    Mb(static_cast<double>(f.bytes) / 1048576.0).c_str(), Ms(f.open.Get("open")).c_str(),
                    Ms(sortWorst).c_str(), Ms(f.save.Get("save")).c_str(), Ms(f.job.Wall()).c_str(),
                    Mb(f.job.Peak()).c_str(), Ms(f.gnu.Wall()).c_str(), Mb(f.gnu.Peak()).c_str(),
                    Ratio(f.job.Wall() / f.gnu.Wall()).c_str(), Ratio(f.job.Peak() / f.gnu.Peak()).c_str());
    }
    std::printf("\nopen: read under first name descending; sort: the slowest of the 16 header\n"
                "clicks (each column, then again); save: the safe save including fsync and rename.\n");
}

void PrintDetails(const Programs& p, const Results& res) {
    std::printf("\nDetails (medians):\n");
    for (const auto& f : res.all) {
        std::printf("  %s entries:\n", Thousands(f.n).c_str());
        std::printf("    job inside the process: open %s, sort %s, save %s, total %s; process %s\n",
                    Ms(f.job.Get("job.open")).c_str(), Ms(f.job.Get("job.sort")).c_str(),
                    Ms(f.job.Get("job.save")).c_str(), Ms(f.job.Get("job")).c_str(), Ms(f.job.Wall()).c_str());
        std::printf("    job file equals GNU sort -k1,1 | sort -k2,2: %s\n", f.sameAsGnu ? "yes" : "NO");
        std::printf("    the file only read and saved safely (--child copy): %s, %s of GNU sort's time;\n"
                    "      the job takes %s of that\n",
                    Ms(f.copy.Wall()).c_str(), Ratio(f.copy.Wall() / f.gnu.Wall()).c_str(),
                    Ratio(f.job.Wall() / f.copy.Wall()).c_str());
        std::printf("    peak memory: open %s, sort %s, save %s, job %s (file %s)\n", Mb(f.open.Peak()).c_str(),
                    Mb(f.sort.Peak()).c_str(), Mb(f.save.Peak()).c_str(), Mb(f.job.Peak()).c_str(),
                    Mb(static_cast<double>(f.bytes) / 1048576.0).c_str());
        std::printf("    clicks:");
        for (int c = 0; c < FieldCount; ++c)
            std::printf(" %d: %s/%s", c, Ms(f.sort.Get("click" + std::to_string(c))).c_str(),
                        Ms(f.sort.Get("again" + std::to_string(c))).c_str());
        std::printf("\n");
        if (f.print.runs > 0) {
            std::printf("    print job: %s for %.0f texts on %.0f pages, peak %s\n", Ms(f.print.Get("print")).c_str(),
                        f.print.Get("print.texts"), f.print.Get("print.pages"), Mb(f.print.Peak()).c_str());
            std::printf("    print job memory: %s with the list loaded, peak while printing %s (%s more)\n",
                        Mb(f.print.Get("print.listMB")).c_str(), Mb(f.print.Get("print.peakMB")).c_str(),
                        Mb(f.print.Get("print.peakMB") - f.print.Get("print.listMB")).c_str());
            std::printf("    print job process %s; enscript %s (ratio %s), a2ps %s (ratio %s)\n", Ms(f.print.Wall()).c_str(),
                        Ms(f.enscript.Wall()).c_str(), Ratio(Median(f.vsEnscript)).c_str(), Ms(f.a2ps.Wall()).c_str(),
                        Ratio(Median(f.vsA2ps)).c_str());
        }
        int failed = f.open.failed + f.sort.failed + f.save.failed + f.job.failed + f.gnu.failed + f.copy.failed + f.print.failed +
                     f.enscript.failed + f.a2ps.failed;
        if (failed) std::printf("    FAILED runs: %d\n", failed);
    }
    if (p.printer.empty()) std::printf("  print job: not measured (quorvel_bench_print is not built)\n");
    if (p.enscript.empty() || p.a2ps.empty()) std::printf("  enscript or a2ps not installed: not compared\n");
    const Figures& real = res.real;
    if (real.runs > 0) {
        std::printf("\nA real print of %.0f entries to the default printer: handed over after %s, events waited at most %s%s\n",
                    real.Get("realprint.entries"), Ms(real.Get("realprint")).c_str(), Ms(real.Get("realprint.wait")).c_str(),
                    real.failed ? " (FAILED runs)" : "");
    } else {
        std::printf("\nA real print: not measured (no CUPS_SERVER, or quorvel_bench_real_print is not built)\n");
    }
}

// Growth: time per entry should not rise faster than log n.
void PrintGrowth(const std::vector<SizeFigures>& all) {
    for (size_t i = 1; i < all.size(); ++i) {
        const auto& a = all[i - 1];
        const auto& b = all[i];
        const auto nlogn = [](double n) { return n * std::log2(n); };
        std::printf("\nGrowth from %s to %s entries (n log n would be x%.1f):\n", Thousands(a.n).c_str(),
                    Thousands(b.n).c_str(), nlogn(double(b.n)) / nlogn(double(a.n)));
        const auto growth = [&](const char* label, double x, double y) {
            std::printf("  %-13s x%s\n", label, Ratio(y / x).c_str());
        };
        growth("open", a.open.Get("open"), b.open.Get("open"));
        growth("sort Name", a.sort.Get("click0"), b.sort.Get("click0"));
        growth("sort Vorname", a.sort.Get("click1"), b.sort.Get("click1"));
        growth("sort PLZ/Ort", a.sort.Get("click3"), b.sort.Get("click3"));
        growth("save", a.save.Get("save"), b.save.Get("save"));
        growth("job", a.job.Get("job"), b.job.Get("job"));
        if (a.print.runs > 0 && b.print.runs > 0) growth("print job", a.print.Get("print"), b.print.Get("print"));
    }
}

void PrintLiteral(const std::map<size_t, Figures>& literal, const std::map<size_t, Figures>& literalOpen) {
    if (literal.empty()) return;
    std::printf("\nThe line-by-line re-sort (a full stable sort after every line, fields compared afresh):\n");
    std::printf("| entries | line by line | open | ratio |\n|---:|---:|---:|---:|\n");
    double prev = NAN;
    size_t prevN = 0;
    for (const auto& [n, f] : literal) {
        const double ours = literalOpen.at(n).Get("open");
        std::printf("| %s | %s | %s | %s |\n", Thousands(n).c_str(), Ms(f.Get("literal")).c_str(), Ms(ours).c_str(),
                    Ratio(f.Get("literal") / ours).c_str());
        if (f.Get("literal.same") != 1) std::printf("  rows differ from the program's Open at %s entries!\n", Thousands(n).c_str());
        if (!std::isnan(prev))
            std::printf("  %s -> %s entries: line by line x%s, open x%s\n", Thousands(prevN).c_str(),
                        Thousands(n).c_str(), Ratio(f.Get("literal") / prev).c_str(),
                        Ratio(ours / literalOpen.at(prevN).Get("open")).c_str());
        prev = f.Get("literal");
        prevN = n;
    }
}

void PrintWindow(const Results& res) {
    const Figures& win = res.win;
    if (win.runs == 0) return;
    const auto& big = res.all.back();
    std::printf("\nThe main window (offscreen) with %s entries:\n", Thousands(big.n).c_str());
    if (win.failed) std::printf("  FAILED runs: %d\n", win.failed);
    std::printf("  open until the rows show %s (core open by name %s, ratio %s)\n", Ms(win.Get("window.open")).c_str(),
                Ms(res.winCore.Get("open")).c_str(), Ratio(win.Get("window.open") / res.winCore.Get("open")).c_str());
    std::printf("  header click %s, second click %s\n", Ms(win.Get("window.click")).c_str(),
                Ms(win.Get("window.again")).c_str());
    std::printf("  scrolling top to bottom: %s, slowest step %s over %.0f steps\n",
                Ms(win.Get("window.scroll")).c_str(), Ms(win.Get("window.scroll.worst")).c_str(),
                win.Get("window.scroll.steps"));
    std::printf("  memory with the list loaded %s (file %s, ratio %s; %s before the Open); peak %s, after scrolling %s\n",
                Mb(win.Get("window.rssMB")).c_str(), Mb(static_cast<double>(big.bytes) / 1048576.0).c_str(),
                Ratio(win.Get("window.rssMB") * 1048576.0 / static_cast<double>(big.bytes)).c_str(),
                Mb(win.Get("window.emptyMB")).c_str(), Mb(win.Peak()).c_str(), Mb(win.Get("window.endMB")).c_str());
}

int Main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) return bench::UsageExit(kUsage, argc, argv);
    const Programs programs = FindPrograms();
    Results results;
    if (!MeasureAll(options, programs, results)) return 1;
    PrintSizeTable(options.runs, results.all);
    PrintDetails(programs, results);
    PrintGrowth(results.all);
    PrintLiteral(results.literal, results.literalOpen);
    PrintWindow(results);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (quorvel::bench::AskedForHelp(argc, argv)) return quorvel::bench::UsageExit(kUsage, argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return RunChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--generate") == 0) return Generate(argc, argv);
    return Main(argc, argv);
}

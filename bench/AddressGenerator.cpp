// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddressGenerator.h"

#include <cstdio>
#include <vector>

namespace quorvel::bench {

namespace {

// The word lists are written with a marker for the letters outside ASCII,
// so they stay readable: #a #o #u #A #O #U are the umlauts, #s the sharp s
// and #e the e with acute accent, all turned into their Windows-1252 bytes.
std::string Cp(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        // A '#' that ends the text is copied as it stands; the test also keeps the ++p below from
        // stepping past the terminating zero.
        if (*p != '#' || p[1] == 0) {
            out.push_back(*p);
            continue;
        }
        ++p;
        switch (*p) {
            case 'a': out.push_back('\xE4'); break;
            case 'o': out.push_back('\xF6'); break;
            case 'u': out.push_back('\xFC'); break;
            case 'A': out.push_back('\xC4'); break;
            case 'O': out.push_back('\xD6'); break;
            case 'U': out.push_back('\xDC'); break;
            case 's': out.push_back('\xDF'); break;
            case 'e': out.push_back('\xE9'); break;
            // An unknown letter after the marker keeps both characters, so "#x" stays "#x".
            default: out.push_back('#'); out.push_back(*p); break;
        }
    }
    return out;
}

std::vector<std::string> List(std::initializer_list<const char*> words) {
    std::vector<std::string> out;
    out.reserve(words.size());
    for (const char* w : words) out.push_back(Cp(w));
    return out;
}

// Most frequent first: picks favour the start of a list, as real name
// frequencies do.
const std::vector<std::string>& Surnames() {
    // Built on the first call and kept for the rest of the run, so the markers are converted once
    // and the references that Pick returns into the list stay valid.
    static const auto list = List({
        "M#uller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker", "Schulz",
        "Hoffmann", "Sch#afer", "Koch", "Bauer", "Richter", "Klein", "Wolf", "Schr#oder", "Neumann",
        "Schwarz", "Zimmermann", "Braun", "Kr#uger", "Hofmann", "Hartmann", "Lange", "Schmitt",
        "Werner", "Schmitz", "Krause", "Meier", "Lehmann", "Schmid", "Schulze", "Maier", "K#ohler",
        "Herrmann", "K#onig", "Walter", "Mayer", "Huber", "Kaiser", "Fuchs", "Peters", "Lang", "Scholz",
        "M#oller", "Wei#s", "Jung", "Hahn", "Schubert", "Vogel", "Friedrich", "Keller", "G#unther",
        "Frank", "Berger", "Winkler", "Roth", "Beck", "Lorenz", "Baumann", "Franke", "Albrecht",
        "Schuster", "Simon", "Ludwig", "B#ohm", "Winter", "Kraus", "Martin", "Schumacher", "Kr#amer",
        "Vogt", "Stein", "J#ager", "Otto", "Sommer", "Gro#s", "Seidel", "Heinrich", "Brandt", "Haas",
        "Schreiber", "Graf", "Schulte", "Dietrich", "Ziegler", "Kuhn", "K#uhn", "Pohl", "Engel", "Horn",
        "Busch", "Bergmann", "Thomas", "Voigt", "Sauer", "Arnold", "Wolff", "Pfeiffer", "Strau#s",
        "Ei#sfeldt", "#Ozdemir", "#Ozt#urk", "#Unal", "#Ohlschl#ager", "Gro#smann", "Wei#senborn",
        "D#oring", "H#olzl", "S#u#smuth", "Bl#umel", "L#ubke", "R#ossler", "Th#ummler", "Nu#sbaum",
    });
    return list;
}

// Joined without a separator to an entry of NameEnds, "Gr#un" and "berg" giving one word; 20
// starts and 16 ends make 320 combinations.
const std::vector<std::string>& NameStarts() {
    static const auto list = List({
        "Stein", "Lind", "Eich", "Gr#un", "Wei#s", "Hoch", "Brand", "Rosen", "Kirch", "Holz", "Berg",
        "Wald", "Feld", "M#uhl", "Br#uck", "Sch#on", "Kl#ock", "Hager", "Dorn", "Rau",
    });
    return list;
}

const std::vector<std::string>& NameEnds() {
    static const auto list = List({
        "mann", "berg", "hof", "bach", "feld", "hauer", "meier", "schmidt", "er", "ner", "st#adt",
        "k#amper", "hausen", "inger", "l#ander", "m#uller",
    });
    return list;
}

const std::vector<std::string>& FirstNames() {
    static const auto list = List({
        "Peter", "Michael", "Thomas", "Andreas", "Wolfgang", "Klaus", "J#urgen", "Ursula", "Monika",
        "Petra", "Elisabeth", "Sabine", "Stefan", "Christian", "G#unter", "Renate", "Helga", "Karin",
        "Uwe", "Werner", "Horst", "Frank", "Brigitte", "Ingrid", "Erika", "Andrea", "Dieter",
        "Manfred", "Gerhard", "Hans", "Bernd", "Gisela", "Claudia", "Susanne", "Torsten", "Matthias",
        "Helmut", "Martin", "Gabriele", "Christa", "Christine", "Heinz", "Sven", "Ralf", "Rainer",
        "Karl-Heinz", "Hans-J#urgen", "Hildegard", "Anna", "Maria", "Walter", "Joachim", "J#org",
        "Bj#orn", "S#oren", "K#athe", "B#arbel", "D#orte", "G#otz", "Ren#e", "Andr#e", "Birgit",
        "Barbara", "Ulrike", "Stefanie", "Julia", "Lena", "Lea", "Hannah", "Mia", "Emma", "Sophie",
        "Marie", "Laura", "Katharina", "Anja", "Lukas", "Leon", "Jonas", "Finn", "Paul", "Felix",
        "Maximilian", "Niklas", "Tim", "Jan", "Moritz", "Florian", "Tobias", "Sebastian", "Daniel",
        "Markus", "Alexander", "Ulrich", "Friedrich", "Anna-Lena", "Marie-Luise", "#Ozlem", "Jos#e",
    });
    return list;
}

const std::vector<std::string>& StreetStems() {
    static const auto list = List({
        "Haupt", "Bahnhof", "Garten", "Schul", "Dorf", "Kirch", "Berg", "Wald", "Linden", "Birken",
        "Eichen", "Rosen", "Ahorn", "Goethe", "Schiller", "Mozart", "Beethoven", "Friedrich-Ebert-",
        "Kant", "Bismarck", "M#uhlen", "Br#ucken", "K#onig", "Sch#utzen", "Gr#unewald", "Wiesen",
        "Feld", "Sonnen", "Tannen", "Industrie", "Post", "Markt", "Uhland", "M#orike", "D#urer",
    });
    return list;
}

// Picked uniformly, so the repeats are the weights: 4 of 12 picks give the sharp s form of the
// street ending and 2 of 12 give "weg".
const std::vector<std::string>& StreetEnds() {
    static const auto list = List({
        "stra#se", "stra#se", "stra#se", "stra#se", "str.", "weg", "weg", "allee", "gasse", "ring",
        "platz", "steig",
    });
    return list;
}

// Complete street names, used without an entry of StreetEnds.
const std::vector<std::string>& PlainStreets() {
    static const auto list = List({
        "Am M#uhlbach", "An der Kirche", "Im Winkel", "Zur Linde", "Am Gro#sen Garten", "Auf der H#ohe",
        "Unter den Eichen", "Am Sch#afersee", "Hinter der M#uhle", "Alte Stra#se",
    });
    return list;
}

const std::vector<std::string>& Towns() {
    static const auto list = List({
        "Berlin", "Hamburg", "M#unchen", "K#oln", "Frankfurt am Main", "Stuttgart", "D#usseldorf",
        "Leipzig", "Dortmund", "Essen", "Bremen", "Dresden", "Hannover", "N#urnberg", "Duisburg",
        "Bochum", "Wuppertal", "Bielefeld", "Bonn", "M#unster", "Mannheim", "Karlsruhe", "Augsburg",
        "Wiesbaden", "M#onchengladbach", "Gelsenkirchen", "Aachen", "Braunschweig", "Kiel",
        "Chemnitz", "Halle (Saale)", "Magdeburg", "Freiburg im Breisgau", "Krefeld", "Mainz",
        "L#ubeck", "Erfurt", "Oberhausen", "Rostock", "Kassel", "Potsdam", "Saarbr#ucken",
        "Oldenburg", "M#ulheim an der Ruhr", "Osnabr#uck", "Darmstadt", "Heidelberg", "Regensburg",
        "F#urth", "W#urzburg", "Ulm", "G#ottingen", "Erlangen", "Trier", "Jena", "G#utersloh",
        "Gie#sen", "Bad T#olz", "Wei#senfels", "T#ubingen", "L#uneburg", "K#onigswinter", "D#obeln",
        "Gro#s-Gerau", "Zw#onitz", "#Otisheim",
    });
    return list;
}

const std::vector<std::string>& Domains() {
    static const auto list = List({
        "web.de", "gmx.de", "gmx.net", "t-online.de", "freenet.de", "outlook.de", "gmail.com",
        "posteo.de", "mailbox.org", "example.de", "online.de", "arcor.de",
    });
    return list;
}

// Held without the leading zero, because Phone puts either "+49 " or "0" in front.
const char* const kAreaCodes[] = {"30", "40", "89", "221", "69", "711", "211", "351", "341", "511",
                                  "911", "421", "231", "201", "228", "6221", "7071", "5151", "8031",
                                  "3641", "6131", "761", "381", "4321"};
const char* const kMobile[] = {"151", "152", "157", "159", "160", "162", "163", "170", "171",
                               "172", "173", "174", "175", "176", "177", "178", "179"};

// Makes one address line per call of Line, with all its randomness drawn from state_. The order
// and number of draws are therefore part of the output: adding, dropping or moving a single draw
// changes the lines that follow. After such a change the "-g1" in the file names of the
// benchmark's DataFile has to change too, or files already on disk are used again.
class Generator {
public:
    // The unsigned product wraps on overflow, which is well defined; seed 0 starts the state at 1.
    explicit Generator(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}

    // Appends one line of eight fields: name, first name, street, town, telephone, mobile,
    // birthday, e-mail. `needName` is set for the last line of a file, since the placing rule
    // sorts only after a line with a name and a nameless last line would be left unplaced.
    void Line(std::string& out, bool needName) {
        // A repeated entry: the same person entered twice, a few lines apart.
        if (!recent_.empty() && Below(1000) < 15) {
            const std::string& again = recent_[Below(recent_.size())];
            // A stored line that begins with a comma has an empty name. If a name is needed it is
            // passed over and a fresh line is made below. Stored lines end in CR LF, so again[0]
            // exists.
            if (!needName || again[0] != ',') {
                out += again;
                return;
            }
        }
        std::string line;
        // Left empty in 8 of 1000 lines; Email then falls back to an address without a name.
        const std::string vname = Below(1000) < 8 ? std::string() : Pick(FirstNames(), 2);
        std::string name = Surname();
        if (needName) {
            while (name.empty()) name = Surname();
        }
        line += name;
        line += ',';
        line += vname;
        line += ',';
        // The draw decides only whether the field is filled, here in 97 of 100 lines. The commas
        // are added outside the conditions, so an empty field still counts and each line keeps its
        // seven commas.
        if (Below(100) >= 3) Street(line);
        line += ',';
        if (Below(100) >= 2) Town(line);
        line += ',';
        if (Below(100) >= 25) Phone(line);
        line += ',';
        if (Below(100) >= 40) Mobile(line);
        line += ',';
        if (Below(100) >= 20) Birthday(line);
        line += ',';
        if (Below(100) >= 30) Email(line, vname, name);
        line += "\r\n";
        out += line;
        // The first 64 fresh lines fill the store, then each new one overwrites a random slot.
        // Memory stays bounded, and repeats come mostly from lines not far back. Repeated lines
        // return earlier and are not stored again.
        if (recent_.size() < 64) {
            recent_.push_back(line);
        } else {
            recent_[Below(64)] = line;
        }
    }

private:
    // One call is one draw: state_ moves on by a fixed step, and the mixing works on a copy, so it
    // never feeds back into the state.
    uint64_t Next() {
        // splitmix64: fast, and the same sequence everywhere.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must not be 0; Line therefore checks that recent_ holds something before
    // it draws from it.
    size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }

    // `skew` 1 is uniform; higher values favour the start of the list.
    const std::string& Pick(const std::vector<std::string>& list, int skew) {
        // The top 53 bits over 2^53 give a value from 0 up to but not including 1, which a double
        // holds exactly. The index below thus stays inside the list, provided the list is not
        // empty.
        double u = static_cast<double>(Next() >> 11) / 9007199254740992.0;
        double v = u;
        // Multiplying fractions pulls them towards 0. With u = 0.5 and a list of 12, skew 1 takes
        // index 6 and skew 2 takes index 3, so at skew 2 half of the picks land in the first
        // quarter.
        for (int i = 1; i < skew; ++i) v *= u;
        return list[static_cast<size_t>(v * static_cast<double>(list.size()))];
    }

    std::string Surname() {
        // One draw from 0 to 999 chooses the form: 0-4 empty, 5-699 a listed name, 700-799 a
        // double name, 800-969 a composed one, 970-999 a name with a particle. The limits are
        // cumulative, so the order of the tests matters: 850 fails the first three and gives a
        // composed name.
        const size_t r = Below(1000);
        if (r < 5) return std::string();
        if (r < 700) return Pick(Surnames(), 2);
        if (r < 800) return Pick(Surnames(), 1) + "-" + Pick(Surnames(), 1);
        if (r < 970) return Pick(NameStarts(), 1) + Pick(NameEnds(), 1);
        static const char* const particles[] = {"von ", "van ", "de ", "zu ", "von der "};
        return particles[Below(5)] + Pick(Surnames(), 1);
    }

    // Adds digits as characters and not as a number, so leading zeros survive and the length is
    // exact.
    void Number(std::string& out, unsigned digits) {
        for (unsigned i = 0; i < digits; ++i) out.push_back(static_cast<char>('0' + Below(10)));
    }

    void Street(std::string& out) {
        if (Below(100) < 10) {
            out += Pick(PlainStreets(), 1);
        } else {
            out += Pick(StreetStems(), 2);
            out += Pick(StreetEnds(), 1);
        }
        out += ' ';
        // The inner draw picks the range: one house number in four lies in 1-199, the others in
        // 1-40.
        out += std::to_string(1 + Below(Below(4) == 0 ? 199 : 40));
        if (Below(100) < 8) out.push_back(static_cast<char>('a' + Below(4)));
    }

    void Town(std::string& out) {
        char plz[8];
        // Gives 1067 to 99998, padded to five digits, so 1067 becomes "01067". The code is drawn
        // apart from the town and need not belong to it.
        std::snprintf(plz, sizeof plz, "%05u", static_cast<unsigned>(1067 + Below(98932)));
        out += plz;
        out += ' ';
        out += Pick(Towns(), 2);
    }

    void Phone(std::string& out) {
        const char* area = kAreaCodes[Below(sizeof kAreaCodes / sizeof *kAreaCodes)];
        const size_t style = Below(10);
        if (style == 0) {
            out += "+49 ";
            out += area;
            out += ' ';
        } else {
            out += '0';
            out += area;
            // Style 0 was handled above; 1-5 give a space, 6-8 a slash and 9 a hyphen. Style 7
            // with area code 89 begins "089/".
            out += style < 6 ? " " : style < 9 ? "/" : "-";
        }
        // Five to eight digits.
        Number(out, 5 + static_cast<unsigned>(Below(4)));
    }

    void Mobile(std::string& out) {
        out += '0';
        out += kMobile[Below(sizeof kMobile / sizeof *kMobile)];
        out += Below(3) == 0 ? "/" : " ";
        Number(out, 7 + static_cast<unsigned>(Below(2)));
    }

    void Birthday(std::string& out) {
        // February has 28 days here, so each date exists whichever century the two-digit year is
        // read in.
        static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const unsigned month = 1 + static_cast<unsigned>(Below(12));
        const unsigned day = 1 + static_cast<unsigned>(Below(days[month - 1]));
        char text[40];
        std::snprintf(text, sizeof text, "%02u.%02u.%02u", day, month, static_cast<unsigned>(Below(100)));
        out += text;
    }

    // Turns a Windows-1252 name into lower-case ASCII for an e-mail address. Spaces are dropped
    // and hyphens kept, so "von M#uller" in the lists' notation becomes "vonmueller".
    static void Plain(std::string& out, const std::string& word) {
        for (const char c : word) {
            // Where plain char is signed, the bytes from 0x80 up are negative and would match none
            // of the cases without this cast.
            switch (static_cast<unsigned char>(c)) {
                case 0xE4: case 0xC4: out += "ae"; break;
                case 0xF6: case 0xD6: out += "oe"; break;
                case 0xFC: case 0xDC: out += "ue"; break;
                case 0xDF: out += "ss"; break;
                case 0xE9: out += 'e'; break;
                case ' ': break;
                default: out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
            }
        }
    }

    // Builds the address from the names of the same line: style 0, or a missing name, gives "info"
    // and three digits; 1 gives "p.mueller", 2 "peter.mueller" and 3 the same with two digits.
    void Email(std::string& out, const std::string& vname, const std::string& name) {
        const size_t style = Below(4);
        if (vname.empty() || name.empty() || style == 0) {
            out += "info";
            Number(out, 3);
        } else if (style == 1) {
            // One byte is one whole letter in Windows-1252, but Plain may turn it into two:
            // "#Ozlem" gives "oe".
            Plain(out, vname.substr(0, 1));
            out += '.';
            Plain(out, name);
        } else {
            Plain(out, vname);
            out += '.';
            Plain(out, name);
            if (style == 3) Number(out, 2);
        }
        out += '@';
        out += Pick(Domains(), 2);
    }

    uint64_t state_;
    // At most 64 finished lines, each with its CR LF, from which Line takes its repeats.
    std::vector<std::string> recent_;
};

}  // namespace

void GenerateAddresses(std::string& out, size_t count, uint64_t seed) {
    Generator g(seed);
    // The last index asks for a name; a count of 0 leaves `out` unchanged.
    for (size_t i = 0; i < count; ++i) g.Line(out, i + 1 == count);
}

// Makes the same calls as GenerateAddresses, but passes the lines on in blocks of about 1 MiB, so
// memory does not grow with the count. On failure a partial file may remain; the benchmark writes
// under a ".part" name and renames only after success.
bool WriteAddressFile(const std::string& path, size_t count, uint64_t seed) {
    // Binary mode, so that CR LF reaches the file unchanged on systems that translate line ends.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    Generator g(seed);
    std::string chunk;
    bool ok = true;
    for (size_t i = 0; i < count && ok; ++i) {
        g.Line(chunk, i + 1 == count);
        // The last line forces a write whatever the size, so nothing is left in `chunk` after the
        // loop.
        if (chunk.size() >= (1u << 20) || i + 1 == count) {
            ok = std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size();
            chunk.clear();
        }
    }
    // fclose comes first so that the file is closed even after a failed write. It also flushes
    // buffered bytes, so its own failure counts as a failed write.
    return std::fclose(f) == 0 && ok;
}

}  // namespace quorvel::bench

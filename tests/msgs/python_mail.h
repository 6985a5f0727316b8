#pragma once
// The attachment fixtures made by Python's email package
// (tests/data/attach/make_mailbox.py) and what Python finds in them
// (tests/data/attach/python_parts.py), for the tests that hold the tree
// walk, the display and the extraction of parts against Python.

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "general/md5.h"
#include "general/strvec.h"
#include "support/outside_tool.h"

// One leaf as Python sees it; "-" stands for no value.
struct PythonLeaf {
    int msg = 0;   // from 1
    int part = 0;  // from 1
    std::string type, name, encoding, size, md5;
    std::string text;  // text/plain: the decoded, converted text
    bool has_text = false;
};

inline std::string python_data(const std::string& file) {
    return std::string(OV_TEST_DATA_DIR) + "/attach/" + file;
}

// Runs the generator with `args`; false when it failed.
inline bool make_python_mail(const std::string& python, const std::vector<std::string>& args) {
    std::vector<std::string> argv{python, python_data("make_mailbox.py")};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_tool(argv, "").status == 0;
}

inline std::string unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// The leaves of every message of the mailbox, in order.
inline std::vector<PythonLeaf> python_leaves(const std::string& python, const std::string& mbox) {
    const ToolRun run = run_tool({python, python_data("python_parts.py"), mbox}, "");
    std::vector<PythonLeaf> out;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        const strvec f = vec_split(line, "\t", false);
        if (f.size() < 8) continue;
        PythonLeaf l;
        l.msg = std::stoi(f[0]);
        l.part = std::stoi(f[1]);
        l.type = f[2];
        l.name = f[3];
        l.encoding = f[4];
        l.size = f[5];
        l.md5 = f[6];
        l.has_text = f[7] != "-";
        if (l.has_text) l.text = unhex(f[7]);
        out.push_back(std::move(l));
    }
    return out;
}

inline std::string md5_hex(const std::string& bytes) {
    MD5_CTX c;
    MD5Init(c);
    MD5Update(c, bytes.data(), bytes.size());
    unsigned char d[16];
    MD5Final(d, c);
    std::string out;
    char buf[3];
    for (unsigned char b : d) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

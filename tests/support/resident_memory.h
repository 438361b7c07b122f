#pragma once

#include <cstddef>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

/** How many kB of the files mapped into this process whose path @p counted accepts it holds ("Rss" in smaps). */
inline std::size_t ResidentKbOfFiles(const std::function<bool(std::string_view path)>& counted) {
    std::ifstream smaps("/proc/self/smaps");
    std::size_t kilobytes = 0;
    bool file = false;
    for (std::string line; std::getline(smaps, line);) {
        if (line.find('-') < line.find(' ')) {  // a mapping's first line: "begin-end perms offset device inode [path]"
            const std::size_t path = line.find(" /");
            file = path != std::string::npos && counted(std::string_view(line).substr(path + 1));
        } else if (file && line.starts_with("Rss:")) {
            kilobytes += std::stoul(line.substr(4));
        }
    }
    return kilobytes;
}

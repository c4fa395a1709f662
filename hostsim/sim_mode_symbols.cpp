/*
 * Turns a symbol name into an address in the running process. ModeInternalSymbol has
 * dl_iterate_phdr call Visit for the loaded objects in turn; Visit has FindInFile read the
 * object's file and adds the load base to the value found. A Search carries the name in and the
 * address out, and the first hit ends the walk.
 */
#include "hostsim/sim_mode_symbols.h"
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>
#include <cstring>
#include <vector>

namespace sim {
namespace {

bool ReadAt(int fd, void* out, size_t size, off_t at) {
    return pread(fd, out, size, at) == static_cast<ssize_t>(size);
}

// The symbol's value in the file's symbol table, or 0.
ElfW(Addr) FindInFile(const char* path, const std::string& name) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    ElfW(Addr) found = 0;
    ElfW(Ehdr) header;
    if (ReadAt(fd, &header, sizeof header, 0) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
        header.e_shentsize == sizeof(ElfW(Shdr))) {
        std::vector<ElfW(Shdr)> sections(header.e_shnum);
        if (ReadAt(fd, sections.data(), sections.size() * sizeof(ElfW(Shdr)), static_cast<off_t>(header.e_shoff))) {
            for (const ElfW(Shdr)& s : sections) {
                // SHT_SYMTAB also lists local symbols, which the dynamic table leaves out; sh_link
                // is the index of its string table.
                if (s.sh_type != SHT_SYMTAB || s.sh_link >= sections.size() || s.sh_entsize != sizeof(ElfW(Sym)))
                    continue;
                const ElfW(Shdr)& strings = sections[s.sh_link];
                // The extra zero ends a last name that lacks its own terminator.
                std::vector<char> names(strings.sh_size + 1, '\0');
                std::vector<ElfW(Sym)> symbols(s.sh_size / sizeof(ElfW(Sym)));
                if (!ReadAt(fd, names.data(), strings.sh_size, static_cast<off_t>(strings.sh_offset)) ||
                    !ReadAt(fd, symbols.data(), symbols.size() * sizeof(ElfW(Sym)), static_cast<off_t>(s.sh_offset)))
                    continue;
                for (const ElfW(Sym)& sym : symbols) {
                    // Symbols of value 0, such as undefined ones, are passed over, which leaves 0
                    // free to mean not found.
                    if (sym.st_name < strings.sh_size && sym.st_value && name == &names[sym.st_name]) {
                        found = sym.st_value;
                        break;
                    }
                }
            }
        }
    }
    close(fd);
    return found;
}

struct Search {
    const std::string* name;
    void* address;
};

int Visit(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<Search*>(data);
    // The main program comes with an empty name, so its file is opened through /proc.
    const char* path = info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : "/proc/self/exe";
    if (ElfW(Addr) value = FindInFile(path, *search->name)) {
        search->address = reinterpret_cast<void*>(info->dlpi_addr + value);
        return 1;
    }
    return 0;
}

}  // namespace

void* ModeInternalSymbol(const std::string& name) {
    Search search{&name, nullptr};
    dl_iterate_phdr(Visit, &search);
    return search.address;
}

}  // namespace sim

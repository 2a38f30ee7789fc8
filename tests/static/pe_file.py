"""Reads what the static checks need from a PE program file: its headers,
its imports, its resource tree and the linker's pseudo-relocation list.
Standard library only."""
import struct

MACHINE_I386 = 0x014C
MACHINE_AMD64 = 0x8664
MAGIC_PE32 = 0x10B
MAGIC_PE32_PLUS = 0x20B

DIRECTORY_IMPORT = 1
DIRECTORY_RESOURCE = 2
DIRECTORY_TLS = 9
DIRECTORY_IMPORT_ADDRESS_TABLE = 12
DIRECTORY_DELAY_IMPORT = 13


class PeError(Exception):
    pass


class Resource:
    """One leaf of the resource tree: type / name / language and its data."""

    def __init__(self, type_id, name, language, data, data_offset, language_entry_offset):
        self.type_id = type_id              # int, or str for a named type
        self.name = name                    # int, or str for a named resource
        self.language = language
        self.data = data
        self.data_offset = data_offset      # file offset of the data
        self.language_entry_offset = language_entry_offset  # file offset of the language's id


class PeFile:
    def __init__(self, image):
        self.image = image
        if image[:2] != b'MZ':
            raise PeError('no MZ signature')
        pe = self.u32(0x3C)
        if image[pe:pe + 4] != b'PE\0\0':
            raise PeError('no PE signature')
        coff = pe + 4
        (self.machine, section_count, _, _, _, optional_size,
         self.characteristics) = struct.unpack_from('<HHIIIHH', image, coff)
        optional = coff + 20
        self.magic = self.u16(optional)
        if self.magic == MAGIC_PE32:
            directories = optional + 96
        elif self.magic == MAGIC_PE32_PLUS:
            directories = optional + 112
        else:
            raise PeError('unknown optional header magic 0x%x' % self.magic)
        self.entry_point = self.u32(optional + 16)
        self.image_size = self.u32(optional + 56)
        self.subsystem = self.u16(optional + 68)
        count = self.u32(directories - 4)
        self.directories = [struct.unpack_from('<II', image, directories + 8 * i)
                            for i in range(count)]
        table = optional + optional_size
        self.sections = []
        self.virtual_sizes = {}
        for i in range(section_count):
            entry = table + 40 * i
            name = image[entry:entry + 8].rstrip(b'\0').decode('latin-1')
            virtual_size, rva, raw_size, raw_offset = struct.unpack_from('<IIII', image, entry + 8)
            self.sections.append((name, rva, max(virtual_size, raw_size), raw_offset, raw_size))
            self.virtual_sizes[name] = virtual_size

    def u16(self, offset):
        return struct.unpack_from('<H', self.image, offset)[0]

    def u32(self, offset):
        return struct.unpack_from('<I', self.image, offset)[0]

    def offset_of(self, rva):
        for _, start, size, raw_offset, raw_size in self.sections:
            if start <= rva < start + size:
                if rva - start >= raw_size:
                    raise PeError('RVA 0x%x lies in uninitialised data' % rva)
                return raw_offset + rva - start
        raise PeError('RVA 0x%x lies in no section' % rva)

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def ascii_at(self, rva):
        offset = self.offset_of(rva)
        end = self.image.index(b'\0', offset)
        return self.image[offset:end].decode('latin-1')

    def imported_dlls(self):
        """The DLL names of the import and the delay-import directories."""
        names = []
        rva, size = self.directory(DIRECTORY_IMPORT)
        if rva and size:
            offset = self.offset_of(rva)
            while True:
                descriptor = struct.unpack_from('<IIIII', self.image, offset)
                if not any(descriptor):
                    break
                names.append(self.ascii_at(descriptor[3]))
                offset += 20
        rva, size = self.directory(DIRECTORY_DELAY_IMPORT)
        if rva and size:
            offset = self.offset_of(rva)
            while True:
                descriptor = struct.unpack_from('<8I', self.image, offset)
                if not any(descriptor):
                    break
                names.append(self.ascii_at(descriptor[1]))
                offset += 32
        return names

    def imported_functions(self):
        """(DLL, function name or ordinal number, file offset of the name or
        None) for every entry of the import directory."""
        functions = []
        thunk_format, ordinal_flag = (('<I', 1 << 31) if self.magic == MAGIC_PE32
                                      else ('<Q', 1 << 63))
        thunk_size = struct.calcsize(thunk_format)
        rva, size = self.directory(DIRECTORY_IMPORT)
        if not rva or not size:
            return functions
        offset = self.offset_of(rva)
        while True:
            descriptor = struct.unpack_from('<IIIII', self.image, offset)
            if not any(descriptor):
                break
            dll = self.ascii_at(descriptor[3])
            # The lookup table, or the address table where a linker left none.
            thunk = self.offset_of(descriptor[0] or descriptor[4])
            while True:
                value = struct.unpack_from(thunk_format, self.image, thunk)[0]
                if not value:
                    break
                if value & ordinal_flag:
                    functions.append((dll, value & 0xFFFF, None))
                else:
                    name_offset = self.offset_of(value + 2)  # after the hint
                    functions.append((dll, self.ascii_at(value + 2), name_offset))
                thunk += thunk_size
            offset += 20
        return functions

    def pseudo_relocations(self):
        """The entries of the MinGW pseudo-relocation list: (symbol RVA, target
        RVA, flags). The linker puts the list at the very end of .rdata, a
        header of the words 0, 0, 1 and then one entry of three words per
        relocation; the list is found in a stripped program too. Read from the
        end, the first three words that are no entry end the search: they are
        the header, or there is no list."""
        if '.rdata' not in self.virtual_sizes:
            return []
        name, rva, _, raw_offset, raw_size = next(s for s in self.sections if s[0] == '.rdata')
        end = raw_offset + min(self.virtual_sizes[name], raw_size)
        entries = []
        at = end - 12
        while at >= raw_offset:
            words = struct.unpack_from('<III', self.image, at)
            if words == (0, 0, 1):
                return list(reversed(entries))
            symbol, target, flags = words
            if not (symbol < self.image_size and target < self.image_size
                    and flags & 0xFF in (8, 16, 32, 64)):
                return []
            entries.append(words)
            at -= 12
        return []

    def resources(self):
        """Every leaf of the resource tree, in the tree's order."""
        rva, size = self.directory(DIRECTORY_RESOURCE)
        if not rva or not size:
            return []
        root = self.offset_of(rva)

        def entries(directory):
            named, numbered = struct.unpack_from('<HH', self.image, directory + 12)
            for i in range(named + numbered):
                entry = directory + 16 + 8 * i
                key, target = struct.unpack_from('<II', self.image, entry)
                if key & 0x80000000:
                    at = root + (key & 0x7FFFFFFF)
                    length = self.u16(at)
                    key = self.image[at + 2:at + 2 + 2 * length].decode('utf-16-le')
                yield key, target, entry

        leaves = []
        for type_id, type_target, _ in entries(root):
            if not type_target & 0x80000000:
                raise PeError('resource type %r is no directory' % (type_id,))
            for name, name_target, _ in entries(root + (type_target & 0x7FFFFFFF)):
                if not name_target & 0x80000000:
                    raise PeError('resource %r/%r is no directory' % (type_id, name))
                for language, leaf, entry in entries(root + (name_target & 0x7FFFFFFF)):
                    if leaf & 0x80000000:
                        raise PeError('resource %r/%r/%r is no leaf' % (type_id, name, language))
                    data_rva, data_size = struct.unpack_from('<II', self.image, root + leaf)
                    data_offset = self.offset_of(data_rva)
                    leaves.append(Resource(type_id, name, language,
                                           self.image[data_offset:data_offset + data_size],
                                           data_offset, entry))
        return leaves


def read(path):
    with open(path, 'rb') as f:
        return PeFile(f.read())

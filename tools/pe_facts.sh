# Sourced by the checks of built Windows modules: what objdump says of a PE file, each as one line.
#   pe_format FILE         the file format ("pei-i386")
#   pe_exports DUMP        the exported names, sorted, each followed by a space (DUMP: objdump -p's output)
#   pe_imports DUMP        the imported DLLs' names in capitals, sorted, each followed by a space
objdump=i686-w64-mingw32-objdump
pe_format() {
    $objdump -f "$1" 2>&1 | sed -n 's/.*file format //p'
}
pe_exports() {
    echo "$1" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\] //p' |
        sort | tr '\n' ' '
}
pe_imports() {
    echo "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u | tr '\n' ' '
}

// Linked into every libFuzzer program: the leak checker's built-in suppressions. The font
// matching library keeps allocations for the life of the process (its configuration and the
// patterns it caches when the text renderer first asks for a font) and frees none of them; they
// are not ours to free and would end every run that draws text.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:FcInitLoadConfigAndFonts\n"
           "leak:FcFontMatch\n"
           "leak:FcConfigSubstitute\n";
}

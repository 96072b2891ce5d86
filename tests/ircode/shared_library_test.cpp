// Loads the built shared library as the editor does and checks its surface.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

#include "translator/ircode/ircode_api.h"

namespace {

// Each test gets its own load of the library. A failed ASSERT in SetUp skips the test body but
// TearDown still runs, hence its null check.
class SharedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves the library's undefined functions here, so a missing dependency fails
        // the load instead of a later call. RTLD_LOCAL keeps its symbols out of the global scope,
        // so lookups go through m_handle.
        m_handle = dlopen(IZAV_BUILD_DIR "/lib/libZEV_Translate.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
    }
    void TearDown() override {
        if (m_handle != nullptr)
            dlclose(m_handle);
    }
    void* m_handle = nullptr;
};

} // namespace

TEST_F(SharedLibrary, ExportsResolve) {
    for (const char* name :
         {"KPS_IsIRvalid", "KPS_IsSIFvalid", "KPS_IR2SIF", "KPS_SIF2IR", "KPS_GetLastError",
          "KPS_APIVersion", "KPS_RequestKPS_APISoftwareVersion",
          "KPS_RequestKPS_APISoftwareVersionN", "KPS_FreeMemory", "Hex2SIF", "Hex2SIFEx",
          "ZelSIF2HEX", "CleanupIRCmd"})
        EXPECT_NE(dlsym(m_handle, name), nullptr) << name;
}

TEST_F(SharedLibrary, InternalSymbolsAreHidden) {
    // Mangled names spell out namespace and parameter types, so a renamed function or changed
    // signature needs a new string here for the lookup to test visibility.
    for (const char* name : {"_ZN4izav6ircode9EncodeRC5Ej", "_ZN4izav6ircode12LibraryCodecEv",
                             "_ZN4izav6ircode14ParseIRHexTextESt17basic_string_viewIcSt11char_"
                             "traitsIcEERNS0_5IRDCBERNSt7__cxx1112basic_stringIcS3_SaIcEEE"})
        EXPECT_EQ(dlsym(m_handle, name), nullptr) << name;
}

TEST_F(SharedLibrary, ConvertsThroughTheLoadedLibrary) {
    using IR2SIF = int (*)(const char*, unsigned char**, uint32_t*);
    using FreeMemory = void (*)(void*);
    using Version = int (*)(char*);
    // dlsym yields untyped addresses, so the compiler cannot compare these aliases with the
    // exports; they have to follow ircode_api.h by hand.
    auto ir2sif = reinterpret_cast<IR2SIF>(dlsym(m_handle, "KPS_IR2SIF"));
    auto freeMemory = reinterpret_cast<FreeMemory>(dlsym(m_handle, "KPS_FreeMemory"));
    auto version = reinterpret_cast<Version>(dlsym(m_handle, "KPS_RequestKPS_APISoftwareVersion"));
    ASSERT_TRUE(ir2sif && freeMemory && version);
    unsigned char* sif = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(ir2sif("5000 0000 0000 0001 0000 0001", &sif, &length), 1);
    EXPECT_EQ(sif[1], 0x0F);
    // The block came from inside the library, so it goes back through the library's own release
    // function.
    freeMemory(sif);
    char text[KPS_VERSION_TEXT_SIZE];
    ASSERT_EQ(version(text), 1);
    EXPECT_STREQ(text, "ZEVTranslate_KPS_V1.7.11");
}

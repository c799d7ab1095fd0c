#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs each case from a fresh directory that holds a file named like the
// wallet library; a plug-in that searched the working directory would load
// it, and fail.
class PluginLoad : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "plugin_load_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::ofstream(dir_ / "liborvanewallet.so") << "not a library\n";
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  fs::path dir_, previous_;
};

TEST_F(PluginLoad, Fan2fanFindsTheWalletBesideItself) {
  void* plugin = ::dlopen(QALO_FAN2FAN_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(plugin, nullptr) << ::dlerror();
  EXPECT_NE(::dlsym(plugin, "qalowallet_business_create"), nullptr);
  EXPECT_NE(::dlsym(plugin, "qalowallet_business_destroy"), nullptr);
  EXPECT_EQ(::dlclose(plugin), 0);
}

TEST_F(PluginLoad, GamesFindsTheWalletBesideItselfAndHasNoEntryPoints) {
  void* plugin = ::dlopen(QALO_GAMES_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(plugin, nullptr) << ::dlerror();
  EXPECT_EQ(::dlsym(plugin, "qalowallet_business_create"), nullptr);
  EXPECT_NE(::dlsym(plugin, "_ZTVN4qalo6trader3r2r5games8protocolE"), nullptr);  // its vtable
  EXPECT_EQ(::dlclose(plugin), 0);
}

}  // namespace

// The settings file: created with the default when missing, the tariffdir key, the
// names it holds, and the files it leaves alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "common/day_files.h"
#include "data/settings.h"

using test_files::Read_File;
using test_files::Temp_Dir;
using test_files::Write_File;

namespace settings_test {
namespace {

TEST(Settings, Missing_File_Is_Created_With_The_Default) {
  Temp_Dir dir;
  const std::string path = dir.File("config.ini");
  EXPECT_EQ(Default_Tariff_Dir, "c:\\tariff\\");
  EXPECT_EQ(Read_Config(path), "c:\\tariff\\");
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(Read_File(path), "tariffdir=c:\\tariff\\\r\n");
  // Read again: the created file gives the same directory.
  EXPECT_EQ(Read_Config(path), "c:\\tariff\\");
}

TEST(Settings, Tariffdir_Key) {
  const struct {
    const char* content;
    const char* dir;
  } cases[] = {
      {"TariffDir=d:\\calls\\\r\n", "d:\\calls\\"},
      {"TARIFFDIR=d:\\calls\\\r\n", "d:\\calls\\"},
      {"tariffdir =d:\\calls\\\r\n", "c:\\tariff\\"},        // a blank before "=": another name
      {"tariffdir=\r\n", "c:\\tariff\\"},                    // empty value
      {"tariffdir=\"\"\r\n", "c:\\tariff\\"},                // an empty name, quoted
      {"tariffdir=a:\\\r\ntariffdir=b:\\\r\n", "a:\\"},      // first wins
      {"tariffdir=\r\ntariffdir=b:\\\r\n", "c:\\tariff\\"},  // the first match decides, even empty
      {"tariffdir=d:\\a=b\\\r\n", "d:\\a=b\\"},              // further "=" kept
      {"tariffdir= d:\\x \r\n", " d:\\x "},                  // no blanks removed
      {"tariffdir=d:\\calls\r\n", "d:\\calls"},              // no separator added
      {"name=1\r\nno equals sign\r\n=x\r\ntariffdir=e:\\\r\n", "e:\\"},
      {"tariffdir=f:\\", "f:\\"},  // last line without terminator
      {"", "c:\\tariff\\"},
  };
  for (const auto& c : cases) {
    Temp_Dir dir;
    const std::string path = dir.File("config.ini");
    Write_File(path, c.content);
    EXPECT_EQ(Read_Config(path), c.dir) << c.content;
    EXPECT_EQ(Read_File(path), c.content) << "an existing file is never written";
  }
}

// Choosing a folder changes only the tariffdir value: the other lines, their order
// and the key's spelling stay; the file read back gives the new folder.
TEST(Settings, Writing_The_Folder_Keeps_The_Other_Lines) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"name=1\r\nTariffDir=d:\\old\\\r\nother=2\r\n", "name=1\r\nTariffDir=/srv/days/\r\nother=2\r\n"},
      {"tariffdir=a\r\ntariffdir=b\r\n", "tariffdir=/srv/days/\r\ntariffdir=b\r\n"},
      {"comment line\nx=y", "comment line\r\nx=y\r\ntariffdir=/srv/days/\r\n"},
      {nullptr, "tariffdir=/srv/days/\r\n"},  // no file yet
  };
  for (const auto& c : cases) {
    Temp_Dir dir;
    const std::string path = dir.File("config.ini");
    if (c.before) Write_File(path, c.before);
    EXPECT_EQ(Write_Setting(path, "tariffdir", "/srv/days/"), 0);
    EXPECT_EQ(Read_File(path), c.after) << (c.before ? c.before : "(none)");
    EXPECT_EQ(Read_Config(path), "/srv/days/");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temporary left
  }
}

// A file that cannot be replaced keeps its content, and the reason comes back.
TEST(Settings, Writing_Into_A_Missing_Folder_Fails_With_The_Reason) {
  Temp_Dir dir;
  EXPECT_EQ(Write_Setting(dir.File("missing/config.ini"), "tariffdir", "/srv/days/"), ENOENT);
}

// A link to a shared settings file stays a link; the shared file gets the value.
TEST(Settings, Writing_Through_A_Link_Changes_The_Linked_File) {
  Temp_Dir dir;
  Write_File(dir.File("shared.ini"), "tariffdir=x\r\nkeep=1\r\n");
  std::filesystem::create_symlink(dir.File("shared.ini"), dir.File("config.ini"));
  EXPECT_EQ(Write_Setting(dir.File("config.ini"), "tariffdir", "/d/"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("config.ini")));
  EXPECT_EQ(Read_File(dir.File("shared.ini")), "tariffdir=/d/\r\nkeep=1\r\n");
}

// A settings file that is not a regular file is not opened (a named pipe would wait for
// a writer for ever) nor replaced: the default is used and the reason kept.
TEST(Settings, Not_A_Regular_File_Is_Left_Alone) {
  Temp_Dir dir;
  const std::string fifo = dir.File("fifo.ini");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = dir.File("folder.ini");
  std::filesystem::create_directory(folder);
  const struct {
    std::string path;
    Read_Failure why;
  } cases[] = {{fifo, {Read_Failure::Kind::Not_A_File, 0}}, {folder, {Read_Failure::Kind::System, EISDIR}}};
  for (const auto& c : cases) {
    const Config_Read read = Read_Config_File(c.path);
    EXPECT_EQ(read.Tariff_Dir, Default_Tariff_Dir) << c.path;
    ASSERT_TRUE(read.Problem.has_value()) << c.path;
    EXPECT_EQ(*read.Problem, c.why) << c.path;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_FALSE(Read_Config_File(dir.File("new.ini")).Problem.has_value()) << "a missing file is no problem";
}

// Setting one key rewrites only its first line (or adds it at the end); every other
// line, the tariffdir line among them, stays as it was, each ended by CR LF.
TEST(Settings, Write_Setting_Keeps_Other_Lines) {
  const std::string plan = "c:\\\xD2\xE0\xF0\xE8\xF4.csv";  // a Windows-1251 name
  const struct {
    const char* before;
    const char* key;
    std::string after;
  } cases[] = {
      {"tariffdir=d:\\calls\\\nname=1\r\nTariffPlan=old\r\nno equals\r\ntariffplan=second", "tariffplan",
       "tariffdir=d:\\calls\\\r\nname=1\r\nTariffPlan=" + plan + "\r\nno equals\r\ntariffplan=second\r\n"},
      {"tariffdir=x\r\n", "subscribers", "tariffdir=x\r\nsubscribers=" + plan + "\r\n"},
      {"", "subscribers", "subscribers=" + plan + "\r\n"},
  };
  for (const auto& c : cases) {
    Temp_Dir dir;
    const std::string path = dir.File("config.ini");
    Write_File(path, c.before);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(Write_Setting(path, c.key, plan), 0) << c.before;
    EXPECT_EQ(Read_File(path), c.after) << c.before;
    EXPECT_EQ(Read_Setting(path, c.key), plan);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its permissions";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no file left beside it";
  }
  Temp_Dir dir;
  const std::string path = dir.File("config.ini");
  EXPECT_FALSE(Read_Setting(path, "tariffplan").has_value()) << "no file";
  ASSERT_EQ(Write_Setting(path, "tariffplan", "p"), 0);
  EXPECT_EQ(Read_File(path), "tariffplan=p\r\n") << "a missing file is created";
  EXPECT_EQ(Read_Config(path), Default_Tariff_Dir) << "a file without tariffdir still works";
  EXPECT_FALSE(Read_Setting(path, "subscribers").has_value());
  EXPECT_NE(Write_Setting(dir.File("no/such/dir/config.ini"), "tariffplan", "p"), 0);
}

// Any name the file system holds is stored in one line and read back as the same
// bytes: Windows-1251 text where it can be (as a hand-written file holds it), quoted
// bytes otherwise.
TEST(Settings, Names_Are_Stored_So_That_They_Are_Found_Again) {
  const struct {
    std::string name;   // the file system's bytes
    std::string value;  // what config.ini holds
  } cases[] = {
      {"/srv/days/", "/srv/days/"},
      {"/home/op/\xD0\x97\xD0\xB2\xD0\xBE\xD0\xBD\xD0\xBA\xD0\xB8/", "/home/op/\xC7\xE2\xEE\xED\xEA\xE8/"},  // Звонки
      {"/p/100% \"x\".csv", "/p/100% \"x\".csv"},           // a quote inside is plain text
      {"/p/\xE4\xB8\xAD.csv", "\"/p/%E4%B8%AD.csv\""},      // no Windows-1251 byte
      {"/p/a\nb.csv", "\"/p/a%0Ab.csv\""},                  // a line feed stays in the line
      {"/p/a\rtariffdir=/x/", "\"/p/a%0Dtariffdir=/x/\""},  // a CR too
      {"/p/d\xFE/", "\"/p/d%FE/\""},                        // not UTF-8
      {"\"q\".csv", "\"%22q%22.csv\""},                     // a leading quote is quoted
      {"/p/%41\x1B.csv", "\"/p/%2541%1B.csv\""},            // an escape and a control byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Setting_Of_Name(c.name), c.value) << c.name;
    EXPECT_EQ(Name_Of_Setting(c.value), c.name) << c.value;
    Temp_Dir dir;
    const std::string path = dir.File("config.ini");
    Write_File(path, "tariffplan=p\r\n");
    ASSERT_EQ(Write_Setting(path, "tariffdir", Setting_Of_Name(c.name)), 0) << c.name;
    EXPECT_EQ(Read_File(path), "tariffplan=p\r\ntariffdir=" + c.value + "\r\n") << "one line for one choice";
    EXPECT_EQ(Read_Config(path), c.name) << "found again after a restart";
  }
  // Values written by hand or on Windows are Windows-1251 text, also those that look
  // almost quoted.
  const struct {
    const char* value;
    const char* name;
  } read[] = {
      {"d:\\\xC7\xE2\xEE\xED\xEA\xE8\\", "d:\\\xD0\x97\xD0\xB2\xD0\xBE\xD0\xBD\xD0\xBA\xD0\xB8\\"},
      {"\"/p/%4\"", "\"/p/%4\""},
      {"\"/p/%GG\"", "\"/p/%GG\""},
      {"\"/p/", "\"/p/"},
      {"\"/p/\xE9\"", "\"/p/\xD0\xB9\""},
      {"\"/p/x\"", "/p/x"},
  };
  for (const auto& r : read) EXPECT_EQ(Name_Of_Setting(r.value), r.name) << r.value;
}

// Runs the call as an ordinary user (nobody, in a child process, when the tests run as
// root, whom no permission stops) and returns what it returned; -1 when no such user
// can be taken.
int As_Ordinary_User(int (*call)(const std::string&), const std::string& path) {
  if (::geteuid() != 0) return call(path);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
    ::_exit(call(path) & 0x7F);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}

// A settings file that may not be written is left as it is, whatever its folder allows;
// so is any file when a value would add a line; a link is never followed to a file
// that does not exist (a planted temporary, a settings file that leads nowhere when
// the window creates it), and the command line creates none.
TEST(Settings, Files_That_Are_Not_To_Be_Written_Are_Left_Alone) {
  Temp_Dir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);  // the folder lets anyone replace its files
  const std::string path = dir.File("config.ini");
  const std::string before = "tariffdir=/old/\r\n";
  Write_File(path, before);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const int read_only =
      As_Ordinary_User([](const std::string& p) { return Write_Setting(p, "tariffdir", "/new/"); }, path);
  if (read_only == -1) GTEST_SKIP() << "no ordinary user to write as";
  EXPECT_EQ(read_only, EACCES);
  EXPECT_EQ(Read_File(path), before);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);

  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  for (const char* value : {"/a\n", "/a\rb", "/a\r\ntariffplan=/b"}) {
    EXPECT_EQ(Write_Setting(path, "tariffdir", value), EINVAL) << value;
    EXPECT_EQ(Read_File(path), before) << value;
  }
  EXPECT_EQ(Write_Setting(path, "tariff\ndir", "/a/"), EINVAL);

  // A link planted under the name of the temporary file is neither written through
  // nor in the way.
  const std::string planted = path + ".new-" + std::to_string(::getpid());
  std::filesystem::create_symlink(dir.File("victim"), planted);
  EXPECT_EQ(Write_Setting(path, "tariffdir", "/new/"), 0);
  EXPECT_EQ(Read_Config(path), "/new/");
  EXPECT_FALSE(std::filesystem::exists(dir.File("victim")));
  EXPECT_TRUE(std::filesystem::is_symlink(planted));

  const std::string link = dir.File("link.ini"), target = dir.File("elsewhere.ini");
  std::filesystem::create_symlink(target, link);
  for (const Missing_Settings missing : {Missing_Settings::Create, Missing_Settings::Leave}) {
    const Config_Read read = Read_Config_File(link, missing);
    EXPECT_TRUE(read.Missing);
    EXPECT_FALSE(read.Problem.has_value());
    EXPECT_EQ(read.Tariff_Dir, Default_Tariff_Dir);
    EXPECT_FALSE(std::filesystem::exists(target)) << "the link's target is never created";
    EXPECT_TRUE(std::filesystem::is_symlink(link));
  }
  const std::string absent = dir.File("absent.ini");
  EXPECT_TRUE(Read_Config_File(absent, Missing_Settings::Leave).Missing);
  EXPECT_FALSE(std::filesystem::exists(absent)) << "the command line writes no settings file";
  EXPECT_FALSE(Read_Config_File(path, Missing_Settings::Leave).Missing);
}

}  // namespace
}  // namespace settings_test

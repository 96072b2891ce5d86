# The two commands of the README:
#   make run    installs what building and running needs (and no test tool),
#               builds the editor (and what it needs only: no test, no
#               benchmark) and starts it
#   make check  installs what the tests need too, builds everything and runs
#               every test (GUI tests under Xvfb)
# and beside them:
#   make check-wm  the tests that show windows once more under a window manager
#   make package   builds the Debian package $(BUILD)/duvorudizav_<version>_<arch>.deb
BUILD       ?= build
BUILD_TYPE  ?= RelWithDebInfo
CMAKE_FLAGS ?=
# Parallel jobs of every build and test run, here and in the scripts
# (scripts/check-threads, scripts/run-fuzzers read JOBS too).
JOBS        ?= $(shell nproc)
export JOBS

.PHONY: all deps configure build program run register check check-wm package bench clean

all: build

# Which package list scripts/install-deps installs, and whether the tests and
# benchmarks must be configured: the program alone needs neither the test
# tools nor GoogleTest (the build takes the tests where GoogleTest is there).
DEPS_LIST  = check
TEST_FLAGS = -DIZAV_TESTS=ON -DIZAV_BENCH=ON
program run register: DEPS_LIST = run
program run register: TEST_FLAGS =

deps:
	@scripts/install-deps $(DEPS_LIST)

configure: deps
	@mkdir -p $(BUILD)
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(TEST_FLAGS) $(CMAKE_FLAGS) > $(BUILD)/configure.log \
	  || { cat $(BUILD)/configure.log; exit 1; }

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program with its two libraries and its installed data only.
program: configure
	@cmake --build $(BUILD) -j $(JOBS) --target izav_program

# The editor sets up the user's settings from the installed defaults
# (build/share/DuvorudIzav) on its first start.
run: program
	@exec $(BUILD)/bin/DuvorudIzav

# A start from the build tree leaves the desktop alone; this makes the build
# tree's program the one that opens .viz files for this user, also where the
# package is installed: the user's entry has the package entry's name and
# comes first. No start of the installed or another copy replaces or removes
# it while the build tree's program is there; once that is gone, the next
# start takes the entry away and the package's serves again. Deleting
# ~/.local/share/applications/DuvorudIzav.desktop gives the package's back
# at once.
register: program
	@cmake --build $(BUILD) -j $(JOBS) --target izav-register-desktop
	@$(BUILD)/bin/izav-register-desktop $(BUILD)/bin/DuvorudIzav

check: build
	@xvfb-run -a -s "-screen 0 1280x1024x24" \
	  ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 600

# The tests that show windows (views, shell, dialogs, Properties, gallery,
# end-to-end ...) once more under a window manager (openbox), which shows,
# frames, places and focuses windows in its own time as a desktop does. The
# start-up tests bring a managed display of their own and run in `check`
# already. WM_TESTS is a ctest label (folder) expression, WM_SKIP a test name
# expression left out: the random history walk's shares, which take no
# focus and compare no pixels, run once in `check`.
WM_TESTS ?= ^(views|e2e|shell|dialogs|gallery_ui|properties|docview|gui)$$
WM_SKIP  ?= RandomHistoryShare
check-wm: build
	@xvfb-run -a -s "-screen 0 1280x1024x24" scripts/with-window-manager \
	  ctest --test-dir $(BUILD) -j $(JOBS) -L '$(WM_TESTS)' -E '$(WM_SKIP)' --output-on-failure --timeout 600

package: build
	@cmake --build $(BUILD) --target package

# The GUI benchmarks draw, so all of them run under a virtual display; the
# bare frame is the start-up benchmark's yardstick, not a benchmark.
bench: build
	@xvfb-run -a -s "-screen 0 1280x1024x24" \
	  sh -c 'for b in $(BUILD)/bench/bench_*; do \
	    [ -x "$$b" ] && [ "$${b##*/}" != bench_bare_frame ] && "$$b"; done; true'

clean:
	rm -rf $(BUILD)

# The two commands a newcomer needs: `make run` and `make test`.
BUILD_RUN   ?= build-run
BUILD_TEST  ?= build
BUILD_BENCH ?= build-bench
# One translation unit per source folder: its headers are parsed once, not
# once per file. `make test UNITY=OFF` builds file by file, as an editor's
# incremental builds want.
UNITY       ?= ON
# Clang compiles the sanitized tests in half the time g++ takes; the app is
# built by the same compiler its tests ran on.
COMPILER    ?= clang++-14
CONFIGURE   := cmake -G Ninja -S . -DCMAKE_CXX_COMPILER=$(COMPILER) -DCMAKE_UNITY_BUILD=$(UNITY) -DCMAKE_UNITY_BUILD_BATCH_SIZE=0

.PHONY: run test bench app install clean

# Dependencies, then a release build of the app and `zuv`.
app:
	scripts/install-deps $(BUILD_RUN)
	$(CONFIGURE) -B $(BUILD_RUN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_BUILD_TESTS=OFF
	cmake --build $(BUILD_RUN)

run: app
	scripts/run-app $(BUILD_RUN)

install: app
	cmake --install $(BUILD_RUN) $(if $(PREFIX),--prefix $(PREFIX),)

test:
	scripts/install-deps $(BUILD_TEST)
	$(CONFIGURE) -B $(BUILD_TEST) -DCMAKE_BUILD_TYPE=Debug -DZUV_SANITIZE=ON
	cmake --build $(BUILD_TEST)
	scripts/run-tests $(BUILD_TEST)

bench:
	scripts/install-deps $(BUILD_BENCH)
	scripts/install-bench-deps
	$(CONFIGURE) -B $(BUILD_BENCH) -DCMAKE_BUILD_TYPE=Release -DZUV_BUILD_BENCH=ON
	cmake --build $(BUILD_BENCH)
	scripts/run-bench $(BUILD_BENCH)

clean:
	rm -rf $(BUILD_RUN) $(BUILD_TEST) $(BUILD_BENCH)

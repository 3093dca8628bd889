# The two commands a newcomer needs: `make run` and `make test`.
BUILD_RUN  ?= build-run
BUILD_TEST ?= build
BUILD_BENCH ?= build-bench
CMAKE_GEN  := -G Ninja

.PHONY: run test bench build install clean

run:
	scripts/install-deps $(BUILD_RUN)
	cmake -S . -B $(BUILD_RUN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_BUILD_TESTS=OFF
	cmake --build $(BUILD_RUN)
	scripts/run-app $(BUILD_RUN)

test:
	scripts/install-deps $(BUILD_TEST)
	cmake -S . -B $(BUILD_TEST) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZUV_SANITIZE=ON
	cmake --build $(BUILD_TEST)
	scripts/run-tests $(BUILD_TEST)

bench:
	scripts/install-deps $(BUILD_BENCH)
	scripts/install-bench-deps
	cmake -S . -B $(BUILD_BENCH) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZUV_BUILD_TESTS=ON -DZUV_BUILD_BENCH=ON
	cmake --build $(BUILD_BENCH)
	scripts/run-bench $(BUILD_BENCH)

install:
	scripts/install-deps $(BUILD_RUN)
	cmake -S . -B $(BUILD_RUN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_BUILD_TESTS=OFF
	cmake --build $(BUILD_RUN)
	cmake --install $(BUILD_RUN) $(if $(PREFIX),--prefix $(PREFIX),)

clean:
	rm -rf $(BUILD_RUN) $(BUILD_TEST) $(BUILD_BENCH)

# The LLVM linker where it is installed (scripts/setup installs it): it links the sanitizer trees'
# large test programs about four times faster than the default linker, which on a small machine is
# minutes of every test run.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KELM_HAVE_LLD)
if(KELM_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Sourced by the build tests, with `source` the source tree: makes `work`, a
# temporary folder removed on exit, and `tree`, a copy in it of the source
# tree's files as git knows them (tracked and new, not ignored: no build tree),
# a git repository of its own since check-format.sh asks git for its files.
# run_test_command LOG runs the copy's test command (tools/test.sh) into LOG, and
# fails when it passes: -R matches no test, should it get that far, and the
# time-out ends a full build.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir "$tree"
(cd "$source" && git ls-files -z --cached --others --exclude-standard |
  xargs -0 cp --parents -t "$tree" 2>/dev/null) || true
git -C "$tree" init -q && git -C "$tree" add -A

run_test_command() {
  ! timeout 600 bash "$tree/tools/test.sh" -R '^no test has this name$' >"$1" 2>&1
}

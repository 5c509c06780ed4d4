# SPDX-License-Identifier: Apache-2.0
# Sourced by gui.sh and screenshot.sh: the demo database and a zelmor.ini naming it.
#   demo_config <build-dir>   prints the path of the configuration file
demo_config() {
  local build_dir=$1
  local demo_dir=$build_dir/demo
  local db=$demo_dir/zelmor-demo.sqlite
  mkdir -p "$demo_dir"
  if [ ! -f "$db" ]; then
    if [ -x "$build_dir/bin/zelmor-demo-db" ]; then
      "$build_dir/bin/zelmor-demo-db" --output "$db" >&2
    else
      echo "zelmor-demo-db is not built; using an empty database." >&2
      sqlite3 "$db" "PRAGMA user_version = 0;"
    fi
  fi
  local ini=$demo_dir/zelmor.ini
  cat > "$ini" <<INI
[Alias:ZELMOR]
DriverID=SQLite
DATABASE=zelmor-demo.sqlite
INI
  echo "$ini"
}

#!/usr/bin/env bash
# A throw-away database server for the tests of the online account link.
#   db_server.sh start <dir>   makes <dir>/data, starts the server on loopback
#                              (a free port and <dir>/sock), creates the test
#                              account and database with the link's tables,
#                              and prints the port once the server answers.
#   db_server.sh stop <dir>    shuts that server down and removes <dir>.
# The server runs without TLS: it listens on 127.0.0.1 only, and the tests
# say so when they connect.
set -euo pipefail

usage() { echo "usage: $0 start|stop <dir>" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
dir=$2

# The test account and database that the test program expects
# (tests/game/online_link_test.cpp).
db_user=tolk_test
db_password=tolk_test_pw
db_name=tolk_test

find_program() {
  for name in "$@"; do
    if command -v "$name" >/dev/null 2>&1; then command -v "$name"; return 0; fi
    for folder in /usr/sbin /usr/bin /usr/local/sbin /usr/local/bin; do
      [ -x "$folder/$name" ] && { echo "$folder/$name"; return 0; }
    done
  done
  echo "db_server: none of $* is installed (scripts/setup.sh installs mariadb-server)" >&2
  return 1
}

# A port on loopback that nothing answers on (bash alone: python or ss may
# not be installed). Another program may still take it before the server
# does; start() then tries another.
free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  echo "db_server: no free port found on 127.0.0.1" >&2
  return 1
}

# The test database, its account (by password, from loopback only) and the
# online link's three tables with the columns the link reads and writes.
schema_sql() {
  cat <<SQL
CREATE DATABASE $db_name CHARACTER SET latin1;
CREATE USER '$db_user'@'127.0.0.1' IDENTIFIED BY '$db_password';
CREATE USER '$db_user'@'localhost' IDENTIFIED BY '$db_password';
GRANT SELECT ON $db_name.* TO '$db_user'@'127.0.0.1';
GRANT SELECT ON $db_name.* TO '$db_user'@'localhost';
-- Each test program makes a database of its own from these tables
-- ("tolk_test_" and its process id), so that two programs never meet.
GRANT ALL PRIVILEGES ON \`tolk\_test\_%\`.* TO '$db_user'@'127.0.0.1';
GRANT ALL PRIVILEGES ON \`tolk\_test\_%\`.* TO '$db_user'@'localhost';
USE $db_name;
-- user_key_list: the account's game codes, separated by "|".
CREATE TABLE tlk_user_list (
  user_id INT NOT NULL PRIMARY KEY,
  user_active TINYINT NOT NULL DEFAULT 0,
  user_email VARCHAR(8000) NOT NULL DEFAULT '',
  user_password VARCHAR(64) NOT NULL DEFAULT '',
  user_regdate DOUBLE NOT NULL DEFAULT 0,
  user_lastvisit DOUBLE NOT NULL DEFAULT 0,
  user_timezone DOUBLE NOT NULL DEFAULT 0,
  user_lang INT NOT NULL DEFAULT 0,
  user_birthdate DOUBLE NOT NULL DEFAULT 0,
  user_realname TEXT NOT NULL,
  user_pseudo TEXT NOT NULL,
  user_playedgames INT NOT NULL DEFAULT 0,
  user_wingames INT NOT NULL DEFAULT 0,
  user_losedgames INT NOT NULL DEFAULT 0,
  user_country TEXT NOT NULL,
  user_level INT NOT NULL DEFAULT 0,
  user_key_list TEXT NOT NULL,
  user_last_connection DOUBLE NOT NULL DEFAULT 0
);
-- list_keys: the game's codes, separated by "|".
CREATE TABLE tlk_game_list (
  list_id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  list_keys TEXT NOT NULL
);
CREATE TABLE tlk_ord_list (
  ord_id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  userkey TEXT NOT NULL
);
SQL
}

start() {
  local server client share=""
  server=$(find_program mariadbd mysqld)
  client=$(find_program mariadb mysql)
  for folder in /usr/share/mysql /usr/share/mariadb; do
    [ -f "$folder/mysql_system_tables.sql" ] && { share=$folder; break; }
  done
  if [ -z "$share" ]; then
    echo "db_server: the server's system-table scripts are missing (scripts/setup.sh installs mariadb-server)" >&2
    return 1
  fi
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  if [ -e "$dir/data" ]; then
    echo "db_server: $dir/data exists already; stop that server first" >&2
    return 1
  fi
  mkdir "$dir/data"
  local run_as=()
  [ "$(id -u)" -eq 0 ] && run_as=(--user=root)
  # Small buffers, no flushing to disk and no performance schema: the test
  # tables are tiny and thrown away.
  local quick=(--innodb-buffer-pool-size=16M --innodb-log-file-size=4M --innodb-flush-log-at-trx-commit=0
               --innodb-doublewrite=0 --skip-name-resolve --performance-schema=OFF)
  # The grant tables: what mariadb-install-db does with the same system-table
  # scripts (root logs in by password), less its help tables and sys schema,
  # which take most of its ten seconds here and which no test reads.
  {
    echo "CREATE DATABASE IF NOT EXISTS mysql;"
    echo "USE mysql;"
    echo "SET @auth_root_socket=NULL;"
    cat "$share/mysql_system_tables.sql" "$share/mysql_system_tables_data.sql"
  } | "$server" --no-defaults --bootstrap --datadir="$dir/data" --log-warnings=0 --enforce-storage-engine="" \
      --max_allowed_packet=8M --net_buffer_length=16K "${quick[@]}" "${run_as[@]}" >"$dir/install.log" 2>&1 || {
    cat "$dir/install.log" >&2
    return 1
  }
  local port attempt started=0
  for attempt in 1 2 3; do
    port=$(free_port)
    "$server" --no-defaults --datadir="$dir/data" --socket="$dir/sock" --port="$port" \
      --bind-address=127.0.0.1 --pid-file="$dir/server.pid" --log-error="$dir/server.log" \
      "${quick[@]}" "${run_as[@]}" >/dev/null 2>&1 &
    echo $! >"$dir/server.launch.pid"
    local tries=0
    until "$client" --no-defaults --socket="$dir/sock" --user=root -e "SELECT 1" >/dev/null 2>&1; do
      tries=$((tries + 1))
      if [ $tries -gt 400 ] || ! kill -0 "$(cat "$dir/server.launch.pid")" 2>/dev/null; then
        break
      fi
      sleep 0.05
    done
    if "$client" --no-defaults --socket="$dir/sock" --user=root -e "SELECT 1" >/dev/null 2>&1; then
      started=1
      break
    fi
    # Most likely the port was taken meanwhile: stop what is left and try another.
    kill "$(cat "$dir/server.launch.pid")" 2>/dev/null || true
    wait "$(cat "$dir/server.launch.pid")" 2>/dev/null || true
  done
  if [ "$started" -ne 1 ]; then
    echo "db_server: the server did not start; its log:" >&2
    cat "$dir/server.log" >&2 || true
    return 1
  fi
  schema_sql | "$client" --no-defaults --socket="$dir/sock" --user=root
  echo "$port"
}

stop() {
  [ -d "$dir" ] || return 0
  local admin=""
  admin=$(find_program mariadb-admin mysqladmin 2>/dev/null) || true
  if [ -S "$dir/sock" ] && [ -n "$admin" ]; then
    "$admin" --no-defaults --socket="$dir/sock" --user=root shutdown >/dev/null 2>&1 || true
  fi
  if [ -f "$dir/server.launch.pid" ]; then
    local pid tries=0
    pid=$(cat "$dir/server.launch.pid")
    while kill -0 "$pid" 2>/dev/null && [ $tries -lt 200 ]; do
      sleep 0.05
      tries=$((tries + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  fi
  rm -rf "$dir"
}

case "$action" in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac

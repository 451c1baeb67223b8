# shellcheck shell=bash
# Shared by the benchmark scripts (sourced after program.sh): an nginx that
# answers a fixed "hello world." on "/", the yardstick the program is measured
# beside in the same run.

# start_nginx <work dir>: sets NGINX_PORT; the process is ended with the others.
start_nginx() {
  local work_dir=$1
  install_bench_packages nginx-light curl
  NGINX_PORT=$(free_port)
  mkdir -p "$work_dir/nginx"
  cat > "$work_dir/nginx/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $work_dir/nginx/nginx.pid;
error_log $work_dir/nginx/error.log;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $work_dir/nginx;
  proxy_temp_path $work_dir/nginx;
  fastcgi_temp_path $work_dir/nginx;
  uwsgi_temp_path $work_dir/nginx;
  scgi_temp_path $work_dir/nginx;
  server {
    listen 127.0.0.1:$NGINX_PORT;
    location = / { default_type text/html; return 200 "hello world."; }
  }
}
CONF
  nginx -c "$work_dir/nginx/nginx.conf" -p "$work_dir/nginx" &
  STARTED_PIDS+=($!)
  wait_for_http "$NGINX_PORT"
}

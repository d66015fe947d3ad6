#!/bin/sh
echo "no benchmark yet"
